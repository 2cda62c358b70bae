/*
 * Turns the documents of the teaching evaluation into plain records, and a filled-in form back
 * into the two texts that are sent. A reader gives nothing for a document that did not succeed;
 * otherwise it copies the listed rows in document order. The form reader also sorts criteria into
 * scores and single choices and gives each score its preset. From then on the form is plain data:
 * choose() changes a choice, and the two text builders read whatever the form holds when they are
 * called.
 */
#include "facade/EvaluationRecords.h"
#include "facade/ResultReaders.h"

using resultdoc::leaf;
using resultdoc::leafText;

namespace {

// The first character of the first option's label decides: a decimal digit makes a score.
// A label the server did not write as a text (a number, null) has no first character.
EvaluationCriterion::Kind kindOf(const fnd::Value& firstOption) {
    const std::string* label = firstOption["mc"].text();
    // Only the first byte counts: "90-100" is a score, "A 90" a single choice. The later options
    // are not looked at.
    return label && !label->empty() && (*label)[0] >= '0' && (*label)[0] <= '9'
               ? EvaluationCriterion::Kind::Score
               : EvaluationCriterion::Kind::SingleChoice;
}

// Copying byte by byte leaves UTF-8 text whole, since no byte of a multi-byte character equals an
// ASCII separator.
std::string withTypedSeparatorsReplaced(const std::string& typed) {
    std::string out;
    out.reserve(typed.size());
    for (char c : typed) {
        if (c == EvaluationForm::kListSeparator) out += EvaluationForm::kTypedListSeparator;
        else if (c == EvaluationForm::kAnswerSeparator) out += EvaluationForm::kTypedAnswerSeparator;
        else out += c;
    }
    return out;
}

void appendEntry(std::string& list, const std::string& entry) {
    list += entry;
    list += EvaluationForm::kListSeparator;
}

// Takes off exactly one separator, so a last entry that is empty still counts: the entries "12"
// and "" build "12,,", which becomes "12,".
std::string withoutLastSeparator(std::string list) {
    if (!list.empty()) list.pop_back();
    return list;
}

}  // namespace

std::optional<JxpcCourseList> readJxpcCourseList(const ResultDocument& document) {
    if (!document.succeeded()) return std::nullopt;
    JxpcCourseList list;
    list.explanation = document.str().value_or("");
    for (const fnd::Value* row : document.payloadRows("jplbs")) {
        const fnd::Value& r = *row;
        list.rows.push_back(JxpcCourseRow{leafText(r, "kcmc"), leafText(r, "kch"), leafText(r, "skjs"),
                                          leafText(r, "zpf"), leafText(r, "pjpcmc"), leafText(r, "kssj"),
                                          leafText(r, "jssj"), leafText(r, "yp"), leaf(r, "pj01id"),
                                          leaf(r, "pj0502id"), leaf(r, "pj09id")});
    }
    return list;
}

std::optional<EvaluationForm> readEvaluationForm(const ResultDocument& document) {
    if (!document.succeeded()) return std::nullopt;
    EvaluationForm form;
    for (const fnd::Value* item : document.payloadRows("pjzbs")) {
        EvaluationCriterion criterion;
        criterion.pjzbmc = leafText(*item, "pjzbmc");
        const fnd::Value* first = nullptr;
        if (const fnd::ValueList* options = (*item)["mxlist"].list())
            for (const fnd::Value& option : *options)
                if (option.isMap()) {
                    // The first option that is a map decides the kind, so stray values ahead of it
                    // in "mxlist" have no say.
                    if (!first) first = &option;
                    criterion.options.push_back({leafText(option, "mc"), leaf(option, "pj0601id")});
                }
        if (!first) continue;  // not shown, sends nothing
        criterion.kind = kindOf(*first);
        if (criterion.kind == EvaluationCriterion::Kind::Score) {
            // With five options the preset is index 1, with three it is index 0. The preset is not
            // checked for an identifier; str_pj0601() passes over one that has none.
            criterion.chosen = EvaluationForm::scorePreset(criterion.options.size());
            form.scoreCriteria.push_back(std::move(criterion));
        } else {
            form.choiceCriteria.push_back(std::move(criterion));
        }
    }
    for (const fnd::Value* item : document.payloadRows("pjjys"))
        form.prompts.push_back({leafText(*item, "jymc"), leafText(*item, "pj03id"), {}});
    return form;
}

bool EvaluationForm::choose(EvaluationCriterion& criterion, std::size_t option) {
    // The range test must come first, as the second test indexes the list.
    if (option >= criterion.options.size() || !criterion.options[option].pj0601id) return false;
    criterion.chosen = option;
    return true;
}

std::string EvaluationForm::str_pj0601() const {
    std::string text;
    for (const auto& criterion : scoreCriteria) {
        // The choice is a public field that can be set without choose(), so its index is tested
        // again before use.
        if (!criterion.chosen || *criterion.chosen >= criterion.options.size()) continue;
        const std::optional<std::string>& id = criterion.options[*criterion.chosen].pj0601id;
        if (id && !id->empty()) appendEntry(text, *id);
    }
    for (const auto& criterion : choiceCriteria) {
        if (!criterion.chosen || *criterion.chosen >= criterion.options.size()) continue;
        appendEntry(text, criterion.options[*criterion.chosen].pj0601id.value_or(""));
    }
    return withoutLastSeparator(std::move(text));
}

std::string EvaluationForm::str_pj03() const {
    std::string text;
    // Every prompt gets an entry, even one left blank: id "7" with no answer gives "7#", and with
    // "a,b" it gives "7#a，b". Only the answer is rewritten, the id goes out as it came.
    for (const auto& prompt : prompts)
        appendEntry(text, prompt.pj03id + kAnswerSeparator + withTypedSeparatorsReplaced(prompt.answer));
    return withoutLastSeparator(std::move(text));
}

std::optional<EvaluationResult> readEvaluationResult(const ResultDocument& document) {
    if (!document.succeeded()) return std::nullopt;
    EvaluationResult result;
    for (const fnd::Value* row : document.payloadRows("pjzbs"))
        result.rows.push_back({leafText(*row, "pjzbbh"), leafText(*row, "pjzbmc")});
    const fnd::Value& suggestion = document.payload("xsjy");
    // The key "xsjy" names both the object and the text inside it.
    if (suggestion.isMap() && suggestion.size() > 0)
        result.suggestion = EvaluationSuggestion{leafText(suggestion, "jylb"), leafText(suggestion, "xsjy")};
    return result;
}

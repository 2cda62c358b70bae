// Result texts as a server could send them (evaluation, registration and deferral): read as whole documents, and placed
// as the payload of a successful document under every key a reader looks at. No reader may crash, and the texts a form
// is sent back as keep one entry per criterion and per prompt whatever the student types.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "facade/ResultReaders.h"

namespace {

std::size_t count(std::string_view text, char c) {
    std::size_t n = 0;
    for (char x : text) n += x == c;
    return n;
}

bool free_of(std::string_view text, char a, char b) {
    return text.find(a) == std::string_view::npos && text.find(b) == std::string_view::npos;
}

void checkForm(EvaluationForm form, const std::string& typed) {
    bool plainIds = true;
    for (auto& prompt : form.prompts) {
        prompt.answer = typed;
        plainIds = plainIds && free_of(prompt.pj03id, ',', '#');
    }
    const std::string pj03 = form.str_pj03();
    if (plainIds && !form.prompts.empty() &&
        (count(pj03, ',') != form.prompts.size() - 1 || count(pj03, '#') != form.prompts.size()))
        std::abort();

    std::size_t entries = 0;
    bool plainOptions = true;
    for (const auto& c : form.scoreCriteria) {
        const auto& id = c.options.at(*c.chosen).pj0601id;
        entries += id && !id->empty();
        plainOptions = plainOptions && (!id || id->find(',') == std::string::npos);
    }
    for (auto& c : form.choiceCriteria) {
        for (std::size_t i = 0; i < c.options.size(); ++i)
            if (EvaluationForm::choose(c, i)) break;
        if (!c.chosen) continue;
        ++entries;
        plainOptions = plainOptions && c.options[*c.chosen].pj0601id->find(',') == std::string::npos;
    }
    const std::string pj0601 = form.str_pj0601();
    if (plainOptions && entries > 0 && count(pj0601, ',') != entries - 1) std::abort();
}

void readAll(const std::optional<std::string>& text, const std::string& typed) {
    auto document = ResultDocument::read(text);
    if (!document) return;
    (void)document->errorCode();
    (void)document->actionMessage();
    (void)readJxpcCourseList(*document);
    (void)readEvaluationResult(*document);
    if (auto overview = readSelectionOverview(*document))
        for (const auto& stage : overview->stages) (void)stage.xkjdid;
    if (auto page = readRegistrationPage(*document)) {
        for (const auto& row : page->rows) (void)row.mayDrop(), (void)row.sfktValue(), (void)row.blockedByArrears();
    }
    if (auto query = readDeferralQuery(*document))
        for (const auto& state : query->states) (void)state.action();
    (void)readDeferralPage(*document);
    if (auto form = readEvaluationForm(*document)) checkForm(std::move(*form), typed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    readAll(text, text);
    for (const char* key :
         {"jplbs", "pjzbs", "pjjys", "xsjy", "str", "xkjd", "xfyqs", "kcs", "xnxqs", "hkhd", "hkzt", "hkkc"})
        readAll(R"({"resHea":{"ErrorCode":"SUCCESS"},")" + std::string(key) + "\":" + text + "}", text);
    return 0;
}

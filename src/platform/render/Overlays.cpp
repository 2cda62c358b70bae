// Alerts and action sheets, laid over the screen with a dimmed backdrop.
#include <algorithm>

#include "platform/render/TreePainter.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"

namespace render::detail {

namespace {

constexpr ui::Color kDim{0, 0, 0, 0.4};
constexpr ui::Color kSheet{0.97, 0.97, 0.97, 1};
constexpr double kRow = 44;

}  // namespace

void TreePainter::drawAlert(ui::AlertView& alert, ui::Size screen) {
    p_.fillRect(ui::Rect(0, 0, screen.width, screen.height), kDim);
    const double width = 270, inner = width - 32;
    TextStyle title{ui::Font::boldSystemFont(17), ui::Color::black(), ui::TextAlignment::Center};
    TextStyle message{ui::Font::systemFont(13), ui::Color::black(), ui::TextAlignment::Center};
    auto titleLines = alert.title().empty() ? std::vector<std::string>{}
                                            : ui::TextMetrics::lines(alert.title(), title.font, inner);
    auto messageLines = alert.message().empty() ? std::vector<std::string>{}
                                                : ui::TextMetrics::lines(alert.message(), message.font, inner);
    double tlh = ui::TextMetrics::lineHeight(title.font), mlh = ui::TextMetrics::lineHeight(message.font);
    std::vector<std::shared_ptr<ui::TextField>> fields;
    for (int i = 0; auto f = alert.textFieldAtIndex(i); ++i) fields.push_back(f);

    int n = alert.numberOfButtons();
    bool sideBySide = n == 2;
    int rows = sideBySide ? 1 : n;
    double textHeight = tlh * static_cast<double>(titleLines.size()) +
                        (messageLines.empty() ? 0 : 4 + mlh * static_cast<double>(messageLines.size()));
    double fieldsHeight = fields.empty() ? 0 : 12 + 30 * static_cast<double>(fields.size());
    double height = 20 + textHeight + fieldsHeight + 20 + kRow * rows;
    ui::Rect box((screen.width - width) / 2, (screen.height - height) / 2, width, height);
    p_.fillRect(box, kSheet, 7);

    double y = box.y() + 20;
    p_.drawLines(titleLines, title, ui::Rect(box.x() + 16, y, inner, tlh * static_cast<double>(titleLines.size())));
    y += tlh * static_cast<double>(titleLines.size());
    if (!messageLines.empty()) {
        y += 4;
        p_.drawLines(messageLines, message, ui::Rect(box.x() + 16, y, inner, mlh * static_cast<double>(messageLines.size())));
        y += mlh * static_cast<double>(messageLines.size());
    }
    if (!fields.empty()) {
        y += 12;
        for (const auto& f : fields) {
            ui::Rect r(box.x() + 5, y, width - 10, 30);
            p_.fillRect(r, ui::Color::white());
            p_.strokeRect(r, palette::kSeparator, 0.5);
            drawView(*f, r.origin);
            y += 30;
        }
    }

    // Buttons: two side by side in index order; more stacked, the cancel button last.
    std::vector<int> order;
    for (int i = 0; i < n; ++i)
        if (sideBySide || i != alert.cancelButtonIndex()) order.push_back(i);
    if (!sideBySide && alert.cancelButtonIndex() >= 0 && alert.cancelButtonIndex() < n)
        order.push_back(alert.cancelButtonIndex());
    double top = box.maxY() - kRow * rows;
    for (std::size_t k = 0; k < order.size(); ++k) {
        int i = order[k];
        ui::Rect r = sideBySide ? ui::Rect(box.x() + width / 2 * static_cast<double>(k), top, width / 2, kRow)
                                : ui::Rect(box.x(), top + kRow * static_cast<double>(k), width, kRow);
        p_.line(ui::Point{r.x(), r.y()}, ui::Point{r.maxX(), r.y()}, palette::kSeparator);
        if (sideBySide && k == 1) p_.line(ui::Point{r.x(), r.y()}, ui::Point{r.x(), r.maxY()}, palette::kSeparator);
        TextStyle st{i == alert.cancelButtonIndex() ? ui::Font::boldSystemFont(17) : ui::Font::systemFont(17),
                     palette::kTint, ui::TextAlignment::Center};
        p_.drawLines({ui::TextMetrics::truncate(alert.buttonTitleAtIndex(i), st.font, r.width() - 10)}, st, r);
    }
}

void TreePainter::drawActionSheet(ui::ActionSheet& sheet, ui::Size screen) {
    p_.fillRect(ui::Rect(0, 0, screen.width, screen.height), kDim);
    const double margin = 8, width = screen.width - 2 * margin;
    TextStyle title{ui::Font::systemFont(13), ui::Color::rgb(143, 142, 148), ui::TextAlignment::Center};
    auto titleLines = sheet.title().empty() ? std::vector<std::string>{}
                                            : ui::TextMetrics::lines(sheet.title(), title.font, width - 30);
    double tlh = ui::TextMetrics::lineHeight(title.font);
    double titleHeight = titleLines.empty() ? 0 : 28 + tlh * static_cast<double>(titleLines.size());
    int n = sheet.numberOfButtons(), cancel = sheet.cancelButtonIndex();
    bool hasCancel = cancel >= 0 && cancel < n;
    std::vector<int> others;
    for (int i = 0; i < n; ++i)
        if (i != cancel) others.push_back(i);

    double cancelTop = screen.height - margin - (hasCancel ? kRow : 0);
    double groupHeight = titleHeight + kRow * static_cast<double>(others.size());
    ui::Rect group(margin, cancelTop - (hasCancel ? margin : 0) - groupHeight, width, groupHeight);
    auto button = [&](int i, ui::Rect r) {
        bool destructive = i == sheet.destructiveButtonIndex();
        TextStyle st{i == cancel ? ui::Font::boldSystemFont(20) : ui::Font::systemFont(20),
                     destructive ? palette::kRed : palette::kTint, ui::TextAlignment::Center};
        p_.drawLines({ui::TextMetrics::truncate(sheet.buttonTitleAtIndex(i), st.font, r.width() - 16)}, st, r);
    };
    if (groupHeight > 0) {
        p_.fillRect(group, kSheet, 4);
        double y = group.y();
        if (!titleLines.empty()) {
            p_.drawLines(titleLines, title, ui::Rect(group.x() + 15, y, width - 30, titleHeight));
            y += titleHeight;
        }
        for (std::size_t k = 0; k < others.size(); ++k) {
            ui::Rect r(group.x(), y, width, kRow);
            if (k > 0 || !titleLines.empty()) p_.line(ui::Point{r.x(), r.y()}, ui::Point{r.maxX(), r.y()}, palette::kSeparator);
            button(others[k], r);
            y += kRow;
        }
    }
    if (hasCancel) {
        ui::Rect r(margin, cancelTop, width, kRow);
        p_.fillRect(r, kSheet, 4);
        button(cancel, r);
    }
}

}  // namespace render::detail

#pragma once

class QApplication;

namespace venor {

// The program's look for every window: title, right-to-left layout, a Persian font that renders
// well on Linux and Windows, navy text on light grey.
namespace appStyle {
extern const char* const kApplicationTitle;
void apply(QApplication& app);
} // namespace appStyle

} // namespace venor

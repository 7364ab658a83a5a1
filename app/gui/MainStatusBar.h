#pragma once

#include <QStatusBar>
#include <array>

namespace venor
{

    struct RuntimeSettings;
    class StatusPanel;

    // The main window's five status panels, drawn by the window itself: grey, white text from the
    // panel's left edge. Every paint reads the settings and the clock again, so the credit and the
    // date are always current. A note shown with showMessage() stands in the last panel while it lasts.
    class MainStatusBar : public QStatusBar
    {
        Q_OBJECT

    public:
        static constexpr std::array<int, 5> kPanelWidths{155, 120, 155, 120, 350};

        explicit MainStatusBar(const RuntimeSettings& settings, QWidget* parent = nullptr);

        // The text panel index (0..4) draws now.
        QString panelText(int index) const;
        StatusPanel* panel(int index) const
        {
            return m_panels.at(std::size_t(index));
        }

        static QString creditText(double etebar);

    private:
        const RuntimeSettings& m_settings;
        std::array<StatusPanel*, 5> m_panels{};
    };

} // namespace venor

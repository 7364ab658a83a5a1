#include "MainStatusBar.h"

#include "Jalali.h"
#include "RuntimeSettings.h"

#include <QLocale>
#include <QPainter>
#include <functional>

namespace venor
{

    // One panel: a fixed design width, widened only as far as its text needs with this font.
    class StatusPanel : public QWidget
    {
    public:
        StatusPanel(int width, std::function<QString()> text, QWidget* parent)
            : QWidget(parent)
            , m_width(width)
            , m_text(std::move(text))
        {
            setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        }

        // The last panel takes what is left and gives way first on a narrow screen.
        void setShrinkable()
        {
            setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        }

        QString text() const
        {
            return m_text();
        }

        QSize sizeHint() const override
        {
            const QFontMetrics fm(font());
            return {std::max(m_width, fm.horizontalAdvance(text()) + 2 * kPadding), fm.height() + 6};
        }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            const QString current = text();
            if (current != m_shown) {
                // A longer credit than before: let the bar make room, once per change of the text. Asking
                // on every painting while the bar is too narrow to give the room repeats forever.
                m_shown = current;
                updateGeometry();
            }
            QPainter p(this);
            p.fillRect(rect(), QColor(128, 128, 128));
            p.setPen(Qt::white);
            p.drawText(rect().adjusted(kPadding, 0, -kPadding, 0),
                       Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter,
                       current);
        }

    private:
        static constexpr int kPadding = 4;
        int m_width;
        std::function<QString()> m_text;
        QString m_shown;
    };

    MainStatusBar::MainStatusBar(const RuntimeSettings& settings, QWidget* parent)
        : QStatusBar(parent)
        , m_settings(settings)
    {
        setObjectName(QStringLiteral("StatusBar1"));
        setSizeGripEnabled(false);
        for (int i = 0; i < int(m_panels.size()); ++i) {
            auto* panel = new StatusPanel(
                kPanelWidths[std::size_t(i)], [this, i] { return panelText(i); }, this);
            panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
            m_panels[std::size_t(i)] = panel;
            if (i == 4) {
                panel->setShrinkable();
            }
            addPermanentWidget(panel, i == 4 ? 1 : 0);
        }
        // A note (a save done, a limit met) takes the last panel's place while it lasts.
        connect(this, &QStatusBar::messageChanged, m_panels[4], qOverload<>(&QWidget::update));
    }

    QString MainStatusBar::creditText(double etebar)
    {
        QString text = QStringLiteral("اعتبار باقیمانده: ");
        if (etebar > 0) {
            // Round figures in full ("100000", never "1e+05").
            text += QString::number(etebar, 'f', QLocale::FloatingPointShortest) + QStringLiteral(" پیام");
        }
        return text;
    }

    QString MainStatusBar::panelText(int index) const
    {
        switch (index) {
        case 0:
            // No figure until a gateway gave one: the start value is no credit.
            return creditText(m_settings.creditKnown ? m_settings.Etebar : 0.0);
        case 1:
            return QStringLiteral("امروز: ") + todayJalali();
        case 2:
            return QStringLiteral("نام کاربر: ") + m_settings.sms_user; // the gateway account in use
        case 3:
            return QStringLiteral("نسخه: ") + m_settings.ver_num;
        case 4:
            if (!currentMessage().isEmpty()) {
                return currentMessage();
            }
            return QStringLiteral("برای نمایش متن پارامتریک هر ردیف،بر روی آن دوبار کلیک نمایید");
        default:
            return {};
        }
    }

} // namespace venor

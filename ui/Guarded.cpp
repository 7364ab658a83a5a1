/*
 * Shows a caught Error in a message box of the chosen kind, after running the optional preparing
 * step.
 */
#include "Guarded.h"

namespace venor::ui
{

    void OnFailure::show(QWidget* parent, const Error& failure) const
    {
        if (m_first) {
            m_first();
        }
        const QString text = m_lead + failure.message();
        switch (m_kind) {
        case MessageBox::Kind::Information:
            MessageBox::information(parent, text);
            break;
        case MessageBox::Kind::Warning:
            MessageBox::warning(parent, text);
            break;
        // Kind::Error and any other kind, including Question, fall to the critical box.
        default:
            MessageBox::critical(parent, text);
            break;
        }
    }

} // namespace venor::ui

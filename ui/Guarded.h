#pragma once

#include "Error.h"
#include "MessageBox.h"

#include <QString>

#include <functional>
#include <utility>

class QWidget;

namespace venor::ui
{

    // What a window does when the work it asked for fails, told as
    // ui::OnFailure().lead(...).first(...).shownAs(...), each part when it is needed.
    class OnFailure
    {
    public:
        // A line of its own before the failure's text (ending in '\n').
        OnFailure& lead(const QString& text)
        {
            m_lead = text;
            return *this;
        }
        // Puts the window right before the box shows.
        OnFailure& first(std::function<void()> step)
        {
            m_first = std::move(step);
            return *this;
        }
        // The box other than the default error box.
        OnFailure& shownAs(MessageBox::Kind kind)
        {
            m_kind = kind;
            return *this;
        }

        void show(QWidget* parent, const Error& failure) const;

    private:
        QString m_lead;
        std::function<void()> m_first;
        MessageBox::Kind m_kind = MessageBox::Kind::Error;
    };

    // Runs action; a venor::Error it throws is shown over parent, in the default error box unless
    // onFailure names another kind, with the failure's own text after onFailure's lead. Returns whether
    // action ran through, so that what comes after it is left out on a failure.
    template <typename Action> bool guarded(QWidget* parent, Action&& action, const OnFailure& onFailure = OnFailure())
    {
        try {
            std::forward<Action>(action)();
            return true;
        } catch (const Error& e) {
            onFailure.show(parent, e);
        }
        return false;
    }

} // namespace venor::ui

#pragma once

namespace venor
{

    // A window made at its first opening and kept for the run: the next opening shows the same window,
    // with what the operator left in it. The window's parent deletes it with itself; forget() deletes it
    // before, when what it shows goes away (the data module it was made over).
    template <typename Window> class OnceWindow
    {
    public:
        OnceWindow() = default;
        OnceWindow(const OnceWindow&) = delete;
        OnceWindow& operator=(const OnceWindow&) = delete;

        // The window, made by make() (which returns a new Window*) when there is none yet.
        template <typename Make> Window& get(Make&& make)
        {
            if (!m_window) {
                m_window = make();
            }
            return *m_window;
        }
        // Null until the window was first opened.
        Window* window() const
        {
            return m_window;
        }
        void forget()
        {
            delete m_window;
            m_window = nullptr;
        }

    private:
        Window* m_window = nullptr;
    };

} // namespace venor

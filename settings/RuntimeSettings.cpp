/*
 * Keeps one function-local static record for the whole process; reset overwrites it with a
 * default-constructed record, dropping its clients too.
 */
#include "RuntimeSettings.h"

namespace venor
{

    RuntimeSettings& RuntimeSettings::instance()
    {
        static RuntimeSettings settings;
        return settings;
    }

    void RuntimeSettings::reset()
    {
        instance() = RuntimeSettings{};
    }

} // namespace venor

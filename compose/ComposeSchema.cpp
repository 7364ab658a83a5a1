#include "Database.h"
#include "Schema.h"

// The text library's table.
// This file is linked into every program that links the feature (its CMakeLists adds its object
// to each consumer), so the registration below always runs.

namespace venor
{
    namespace
    {

        using schema::bit;
        using schema::integer;
        using schema::table;
        using schema::text;

        QStringList statements()
        {
            return {
                table("P_SMS_TEXT", {integer("TextID"), text("TextDsc", 400), text("TextType", 100)}),
            };
        }

        const schema::Registration
            registration({QStringLiteral("compose"), 1, [](Database& db) { schema::exec(db, statements()); }, {}});

    } // namespace
} // namespace venor

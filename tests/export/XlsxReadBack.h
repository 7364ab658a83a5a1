/*
 * Pulls three members out of an .xlsx package by running the external unzip tool with -p, then
 * parses them with QXmlStreamReader so tests can check what an exporter wrote. load reads the
 * workbook for the first sheet's name, and the style table to turn each cellXfs entry into a flat
 * Style. It then reads the first worksheet for its direction, its column widths and its cells.
 * Cells keep only an xf index, so styleOf needs the style table that load filled. Results build up
 * in public fields, so a second load on the same object appends to widths and styles instead of
 * replacing them.
 */
#pragma once

#include <QHash>
#include <QList>
#include <QProcess>
#include <QString>
#include <QXmlStreamReader>

namespace venor::test
{

    // Reads an .xlsx back through `unzip -p`: the cells of the first sheet with their styles, the
    // column widths, the sheet's name and direction.
    class XlsxReadBack
    {
    public:
        // One cellXfs entry with its font and border attributes copied in from the tables that its
        // fontId and borderId point to.
        struct Style
        {
            bool bold = false;
            QString fontColor; // ARGB as written, e.g. "FF0000FF"
            QString border; // left border style, e.g. "slantDashDot"; empty: none
            QString hAlign; // e.g. "center"; empty: general
        };
        struct Cell
        {
            QString text;
            // Set only when a t or v child was seen. A styled cell with no value keeps false and
            // an empty text.
            bool hasValue = false;
            // Index into styles taken from the s attribute. A missing attribute reads as 0,
            // because toInt of an empty value gives 0.
            int style = 0;
        };

        QString sheetName;
        bool rightToLeft = false;
        QHash<QString, Cell> cells; // by reference, "A1"
        // One entry per column. A col element with min 2, max 4 and width 12 becomes (2, 12), (3,
        // 12) and (4, 12).
        QList<std::pair<int, double>> widths; // (column from 1, width)
        QList<Style> styles; // by xf index
        // Highest row number among cells that got a value. It stays 0 when no cell has one.
        int lastRowWithValue = 0;

        // Returns false and parses nothing when any of the three members comes back empty.
        // Otherwise all three parsers run before it returns true.
        bool load(const QString& path)
        {
            const QByteArray sheet = unzip(path, "xl/worksheets/sheet1.xml");
            const QByteArray workbook = unzip(path, "xl/workbook.xml");
            const QByteArray styleXml = unzip(path, "xl/styles.xml");
            // Only the captured output is checked, so a missing file, a missing member or a
            // missing unzip tool all show up as an empty read.
            if (sheet.isEmpty() || workbook.isEmpty() || styleXml.isEmpty()) {
                return false;
            }
            readWorkbook(workbook);
            readStyles(styleXml);
            readSheet(sheet);
            return true;
        }

        // An unknown reference gives a default Style. So does a style index past the table,
        // because QList::value returns a default-constructed value when the index is out of range.
        Style styleOf(const QString& ref) const
        {
            const auto it = cells.constFind(ref);
            return it == cells.cend() ? Style{} : styles.value(it->style);
        }

        // unzip -p writes the member's bytes to standard output. Whatever was written is returned
        // after waiting at most 60 seconds, whatever the exit status.
        static QByteArray unzip(const QString& path, const char* member)
        {
            QProcess p;
            p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QString::fromLatin1(member)});
            p.waitForFinished(60000);
            return p.readAllStandardOutput();
        }

    private:
        // Stops at the first sheet element, so sheetName is the first listed sheet's name. It
        // stays unchanged when the workbook lists no sheet.
        void readWorkbook(const QByteArray& xml)
        {
            QXmlStreamReader r(xml);
            while (!r.atEnd()) {
                r.readNext();
                if (r.isStartElement() && r.name() == QLatin1String("sheet")) {
                    sheetName = r.attributes().value(QStringLiteral("name")).toString();
                    return;
                }
            }
        }

        // Each element is assigned to whichever of the four list names started most recently.
        // Naming cellStyleXfs as a section keeps its xf entries out of styles, whatever order the
        // lists come in.
        void readStyles(const QByteArray& xml)
        {
            struct Font
            {
                bool bold = false;
                QString color;
            };
            QList<Font> fonts;
            QList<QString> borders;
            QXmlStreamReader r(xml);
            QString section;
            while (!r.atEnd()) {
                r.readNext();
                if (!r.isStartElement()) {
                    continue;
                }
                const auto name = r.name();
                if (name == QLatin1String("fonts") || name == QLatin1String("borders")
                    || name == QLatin1String("cellXfs") || name == QLatin1String("cellStyleXfs")) {
                    section = name.toString();
                } else if (section == QLatin1String("fonts") && name == QLatin1String("font")) {
                    // Fonts are appended in document order, so a font's position here equals the
                    // fontId that xf entries use. The b and color elements that follow fill in
                    // this last entry.
                    fonts.append(Font{});
                } else if (section == QLatin1String("fonts") && name == QLatin1String("b")) {
                    fonts.last().bold = true;
                } else if (section == QLatin1String("fonts") && name == QLatin1String("color")) {
                    // Only the rgb attribute is read, so a colour given another way leaves an
                    // empty string.
                    fonts.last().color = r.attributes().value(QStringLiteral("rgb")).toString();
                } else if (section == QLatin1String("borders") && name == QLatin1String("border")) {
                    borders.append(QString());
                } else if (section == QLatin1String("borders") && name == QLatin1String("left")) {
                    // Only the left side's style is kept. A border with no left child keeps the
                    // empty string it was appended with.
                    borders.last() = r.attributes().value(QStringLiteral("style")).toString();
                } else if (section == QLatin1String("cellXfs") && name == QLatin1String("xf")) {
                    Style s;
                    // A missing fontId reads as 0 and picks the first font. An index past the
                    // table gives a default Font, and borders.value behaves the same way for
                    // borderId.
                    const Font f = fonts.value(r.attributes().value(QStringLiteral("fontId")).toInt());
                    s.bold = f.bold;
                    s.fontColor = f.color;
                    s.border = borders.value(r.attributes().value(QStringLiteral("borderId")).toInt());
                    styles.append(s);
                } else if (section == QLatin1String("cellXfs") && name == QLatin1String("alignment")) {
                    // alignment is a child of xf, so it belongs to the xf appended just before it.
                    styles.last().hAlign = r.attributes().value(QStringLiteral("horizontal")).toString();
                }
            }
        }

        // ref keeps the reference of the last c element, so a t or v child that follows is stored
        // in that cell. The text of v is stored as written, without looking anything up.
        void readSheet(const QByteArray& xml)
        {
            QXmlStreamReader r(xml);
            QString ref;
            while (!r.atEnd()) {
                r.readNext();
                if (!r.isStartElement()) {
                    continue;
                }
                const auto name = r.name();
                const auto attrs = r.attributes();
                if (name == QLatin1String("sheetView")) {
                    // Taken from the last sheetView seen. A missing attribute gives false.
                    rightToLeft = attrs.value(QStringLiteral("rightToLeft")) == QLatin1String("1");
                } else if (name == QLatin1String("col")) {
                    const int min = attrs.value(QStringLiteral("min")).toInt();
                    const int max = attrs.value(QStringLiteral("max")).toInt();
                    for (int c = min; c <= max; ++c) {
                        widths.append({c, attrs.value(QStringLiteral("width")).toDouble()});
                    }
                } else if (name == QLatin1String("c")) {
                    ref = attrs.value(QStringLiteral("r")).toString();
                    // cells[ref] creates the entry, so every c element appears in cells even when
                    // it has no value.
                    cells[ref].style = attrs.value(QStringLiteral("s")).toInt();
                } else if (name == QLatin1String("t") || name == QLatin1String("v")) {
                    Cell& cell = cells[ref];
                    cell.text = r.readElementText();
                    cell.hasValue = true;
                    // Skips the column letters to get the row number. For "AB12" the loop stops at
                    // index 2, mid(2) is "12", and the row is 12.
                    int digits = 0;
                    while (digits < ref.size() && !ref.at(digits).isDigit()) {
                        ++digits;
                    }
                    lastRowWithValue = std::max(lastRowWithValue, ref.mid(digits).toInt());
                }
            }
        }
    };

} // namespace venor::test

/*
 * Reads the rows of an .xls file (FreeXL), an .xlsx file (minizip with a streaming
 * QXmlStreamReader), or a .csv/.txt file (UTF-8 decoded a chunk at a time) into SheetRow values.
 * Each SheetRow has a 1-based row number and exactly `columns` cells. readRows picks the reader by
 * file suffix. Each reader fills cells up to `columns`, drops the rest, and hands the row to
 * emitRow, which refuses spreadsheet error texts and skips blank rows before calling the caller's
 * callback. For .xlsx, the workbook relationships, workbook.xml, styles and shared strings are
 * read one part after another before the chosen sheet is streamed; only one part of the archive is
 * open at a time. Dates from any format become Jalali yyyy/mm/dd text. Bounds on bytes, tokens,
 * rows, cells and cell length end the read with Unreadable.
 */
#include "SpreadsheetImport.h"

#include "Error.h"
#include "Jalali.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <cmath>
#include <freexl.h>
#include <memory>
#include <unzip.h>
#include <vector>

namespace venor::spreadsheet
{

    namespace
    {

        // Opening line of every Unreadable message, with the detail on the next line; kTooLarge is
        // used when a bound was passed.
        const QString kUnreadable = QStringLiteral(".فایل انتخاب شده قابل خواندن نیست");
        const QString kTooLarge = QStringLiteral(".فایل انتخاب شده بیش از حد بزرگ است و خوانده نشد");

        // The readers report every failure through these and never return partial results, though
        // rows emitted before the failure have already reached the callback.
        [[noreturn]] void fail(const QString& detail)
        {
            throw Unreadable(kUnreadable + u'\n' + detail);
        }

        [[noreturn]] void failTooLarge(const QString& detail)
        {
            throw Unreadable(kTooLarge + u'\n' + detail);
        }

        // The letters of a column as a spreadsheet heads it: 0 is A, 26 is AA.
        QString columnName(int column)
        {
            QString name;
            // Bijective base 26 built from the right. Column 0 gives c = 1 and "A". Column 26
            // gives c = 27: first (27-1)%26 = 0 is "A", then c = 26/26 = 1 adds another "A",
            // making "AA". Column 701 gives "ZZ".
            for (int c = column + 1; c > 0; c = (c - 1) / 26) {
                name.prepend(QChar(u'A' + (c - 1) % 26));
            }
            return name;
        }

        // A cell the operator must mend in the spreadsheet program first, named by its row and column.
        [[noreturn]] void failCell(int row, int column, const QString& problem)
        {
            // The first arg fills %1 with the row; the two-string arg then fills %2 with the
            // column letters and %3 with the problem text.
            throw Unreadable(QStringLiteral(".ردیف %1، ستون %2 فایل %3 و هیچ ردیفی خوانده نشد")
                                 .arg(row)
                                 .arg(columnName(column), problem));
        }

        // Relationships of the workbook and number formats of its styles: a spreadsheet program keeps
        // a few hundred at most.
        constexpr int kMaxListedParts = 65536;

        // Whitespace-only cells count as empty; an empty list is blank too.
        bool blank(const QStringList& cells)
        {
            for (const QString& c : cells) {
                if (!c.trimmed().isEmpty()) {
                    return false;
                }
            }
            return true;
        }

        // The texts a spreadsheet shows in a cell whose formula failed; a .csv or a text cell copied
        // from one holds them as text.
        bool isErrorValue(const QString& text)
        {
            static const QStringList errors{QStringLiteral("#NULL!"),
                                            QStringLiteral("#DIV/0!"),
                                            QStringLiteral("#VALUE!"),
                                            QStringLiteral("#REF!"),
                                            QStringLiteral("#NAME?"),
                                            QStringLiteral("#NUM!"),
                                            QStringLiteral("#N/A"),
                                            QStringLiteral("#SPILL!"),
                                            QStringLiteral("#CALC!")};
            // The '#' test runs on the untrimmed text before the list search. Matching ignores
            // case and trailing blanks, so "#n/a " is refused, while "#N/A here" is not.
            return text.startsWith(u'#') && errors.contains(text.trimmed(), Qt::CaseInsensitive);
        }

        // Passes a row on when it holds anything, after refusing the cells no import may take as text.
        void emitRow(const SheetRow& out, const std::function<void(const SheetRow&)>& row)
        {
            // Every cell is checked before the blank test, so an error text anywhere stops the
            // whole read, named by the row's number and the cell's column letters.
            for (int c = 0; c < out.cells.size(); ++c) {
                if (isErrorValue(out.cells.at(c))) {
                    failCell(out.number, c, QStringLiteral("خطای %1 دارد").arg(out.cells.at(c).trimmed()));
                }
            }
            if (!blank(out.cells)) {
                row(out);
            }
        }

        QString jalaliText(const QDate& date)
        {
            // Zero-padded to four, two and two digits, so month 3 and day 7 end in "/03/07".
            const JalaliDate j = jalali::fromGregorian(date);
            return QStringLiteral("%1/%2/%3")
                .arg(j.year, 4, 10, QChar(u'0'))
                .arg(j.month, 2, 10, QChar(u'0'))
                .arg(j.day, 2, 10, QChar(u'0'));
        }

        // A date as yyyy-mm-dd (a time after it is left out) as its Jalali date; other text as it is.
        QString isoDateAsJalali(const QString& text)
        {
            // The first ten characters are taken, so "yyyy-mm-ddThh:mm:ss" and "yyyy-mm-dd
            // hh:mm:ss" both read as dates; anything that is not a valid ISO date is returned
            // unchanged.
            const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
            return date.isValid() ? jalaliText(date) : text;
        }

        // ---- .xls -------------------------------------------------------------------------------------

        void readXls(const QString& path,
                     int columns,
                     const std::function<void(const SheetRow&)>& row,
                     const std::function<void(int)>& progress)
        {
            const void* raw = nullptr;
            int rc = freexl_open(QFile::encodeName(path).constData(), &raw);
            // The guard is set before rc is checked, so a handle left behind by a failed open is
            // closed too; a null handle is skipped.
            std::unique_ptr<const void, void (*)(const void*)> handle(raw, [](const void* h) {
                if (h) {
                    freexl_close(h);
                }
            });
            if (rc != FREEXL_OK) {
                fail(QStringLiteral("freexl_open: %1").arg(rc));
            }
            unsigned int sheets = 0;
            // A failed query and a workbook without sheets are refused alike.
            if (freexl_get_info(raw, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0) {
                fail(QStringLiteral("the workbook has no sheet"));
            }
            // The first sheet named "Sheet1" in any case is read; without one, sheet 0 is read.
            unsigned short chosen = 0;
            for (unsigned short i = 0; i < sheets; ++i) {
                const char* name = nullptr;
                if (freexl_get_worksheet_name(raw, i, &name) == FREEXL_OK && name
                    && QString::fromUtf8(name).compare(QStringLiteral("Sheet1"), Qt::CaseInsensitive) == 0) {
                    chosen = i;
                    break;
                }
            }
            if ((rc = freexl_select_active_worksheet(raw, chosen)) != FREEXL_OK) {
                fail(QStringLiteral("freexl_select_active_worksheet: %1").arg(rc));
            }
            unsigned int rows = 0;
            unsigned short cols = 0;
            if ((rc = freexl_worksheet_dimensions(raw, &rows, &cols)) != FREEXL_OK) {
                fail(QStringLiteral("freexl_worksheet_dimensions: %1").arg(rc));
            }
            for (unsigned int r = 0; r < rows; ++r) {
                // QStringList(columns) gives `columns` empty strings, so cells not read, or of a
                // type not handled below, stay empty.
                SheetRow out{int(r) + 1, QStringList(columns)};
                // Only the columns the sheet has and the caller asked for are read; both bounds
                // apply.
                for (unsigned short c = 0; c < cols && c < columns; ++c) {
                    FreeXL_CellValue cell;
                    if ((rc = freexl_get_cell_value(raw, r, c, &cell)) != FREEXL_OK) {
                        fail(QStringLiteral("freexl_get_cell_value(%1, %2): %3").arg(r + 1).arg(c + 1).arg(rc));
                    }
                    // Integers become plain digits and doubles go through numberText (12.0 gives
                    // "12"). Text and time cells keep FreeXL's text. Date and date-time cells
                    // become Jalali, and any other cell type leaves the cell empty.
                    switch (cell.type) {
                    case FREEXL_CELL_INT:
                        out.cells[c] = QString::number(cell.value.int_value);
                        break;
                    case FREEXL_CELL_DOUBLE:
                        out.cells[c] = numberText(cell.value.double_value);
                        break;
                    case FREEXL_CELL_TEXT:
                    case FREEXL_CELL_SST_TEXT:
                    case FREEXL_CELL_TIME:
                        out.cells[c] = QString::fromUtf8(cell.value.text_value);
                        break;
                    case FREEXL_CELL_DATE:
                    case FREEXL_CELL_DATETIME:
                        out.cells[c] = isoDateAsJalali(QString::fromUtf8(cell.value.text_value));
                        break;
                    default:
                        break;
                    }
                }
                emitRow(out, row);
                // Reported every 1000 rows from row 0, computed in 64 bits so r * 100 cannot
                // overflow: row 2000 of 8000 gives 25; readRows reports 100 at the end.
                if (progress && rows > 0 && r % 1000 == 0) {
                    progress(int(qint64(r) * 100 / rows));
                }
            }
        }

        // ---- .xlsx ------------------------------------------------------------------------------------

        class ZipArchive
        {
        public:
            // A constructor that throws leaves no object, so the destructor never runs on a null
            // archive.
            explicit ZipArchive(const QString& path)
                : m_zip(unzOpen64(QFile::encodeName(path).constData()))
            {
                if (!m_zip) {
                    fail(QStringLiteral("not a zip archive"));
                }
            }
            // Any open member is closed before the archive itself.
            ~ZipArchive()
            {
                closeMember();
                unzClose(m_zip);
            }
            ZipArchive(const ZipArchive&) = delete;
            ZipArchive& operator=(const ZipArchive&) = delete;

            // A successful locate also makes the member current, which openMember relies on before
            // reading its info and opening it.
            bool has(const QString& member)
            {
                return unzLocateFile(m_zip, member.toUtf8().constData(), 0) == UNZ_OK;
            }

            // Opens a member for reading in chunks; false when there is none.
            bool openMember(const QString& member)
            {
                // The archive has a single current member, so opening one closes the previous one;
                // the parts are read strictly one after another.
                closeMember();
                if (!has(member)) {
                    return false;
                }
                unz_file_info64 info;
                m_memberSize = 0;
                // The size is kept only for percentRead; when the info cannot be read it stays 0
                // and percentRead reports 0.
                if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK) {
                    m_memberSize = qint64(info.uncompressed_size);
                }
                if (unzOpenCurrentFile(m_zip) != UNZ_OK) {
                    fail(QStringLiteral("cannot open %1").arg(member));
                }
                m_open = true;
                m_read = 0;
                return true;
            }
            // The next chunk of the open member, inflated a chunk at a time; empty at its end.
            QByteArray chunk()
            {
                // At most 64 KiB inflated per call; a read of 0 bytes at the member's end yields
                // an empty array.
                QByteArray buffer(1 << 16, Qt::Uninitialized);
                const int n = unzReadCurrentFile(m_zip, buffer.data(), unsigned(buffer.size()));
                if (n < 0) {
                    fail(QStringLiteral("damaged archive (%1)").arg(n));
                }
                buffer.truncate(n);
                // Counts inflated bytes of the current member only, reset by openMember;
                // PartReader compares it to kMaxPartBytes.
                m_read += n;
                return buffer;
            }
            qint64 bytesRead() const
            {
                return m_read;
            }
            int percentRead() const
            {
                // Capped at 100 since the stored size can be smaller than what actually inflates:
                // 3 MiB read of 12 MiB gives 25.
                return m_memberSize > 0 ? int(qMin<qint64>(m_read * 100 / m_memberSize, 100)) : 0;
            }

        private:
            void closeMember()
            {
                if (m_open) {
                    unzCloseCurrentFile(m_zip);
                    m_open = false;
                }
            }

            unzFile m_zip;
            bool m_open = false;
            qint64 m_memberSize = 0;
            qint64 m_read = 0;
        };

        // One XML part of the archive, inflated and parsed a chunk at a time. next() never returns
        // Invalid: a part that is not well formed, ends early, declares entities, or goes past the bounds
        // is refused with an exception.
        class PartReader
        {
        public:
            // Holds a reference to the archive, which must outlive it; opening another reader on
            // the same archive closes this one's member.
            PartReader(ZipArchive& zip, QString member)
                : m_zip(zip)
                , m_member(std::move(member))
            {
            }

            // False when the archive has no such part.
            bool open()
            {
                m_ended = false;
                return m_zip.openMember(m_member);
            }

            QXmlStreamReader::TokenType next()
            {
                // Counts bytes fed while no token came out, so one tag or text spanning many
                // chunks is caught.
                qint64 fedForThisToken = 0;
                for (;;) {
                    const QXmlStreamReader::TokenType token = m_xml.readNext();
                    if (token == QXmlStreamReader::Invalid) {
                        // When the reader is fed with addData, needing more input shows up as
                        // PrematureEndOfDocumentError; any other error is a real fault in the XML.
                        if (m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
                            fail(QStringLiteral("%1: %2 (line %3)")
                                     .arg(m_member, m_xml.errorString())
                                     .arg(m_xml.lineNumber()));
                        }
                        // Once the archive has nothing more, the need for more input counts as a
                        // proper end only when the root element has closed; otherwise the part was
                        // cut off.
                        if (m_ended) {
                            if (m_rootClosed) {
                                return QXmlStreamReader::EndDocument;
                            }
                            fail(QStringLiteral("%1: the part ends early (cut off or damaged)").arg(m_member));
                        }
                        // Everything a single tag or text needs comes within kMaxTokenBytes; past that
                        // the reader would only gather one endless token in memory.
                        if (fedForThisToken > kMaxTokenBytes) {
                            failTooLarge(QStringLiteral("%1: one tag or text of more than %2 bytes (line %3)")
                                             .arg(m_member)
                                             .arg(kMaxTokenBytes)
                                             .arg(m_xml.lineNumber()));
                        }
                        // An empty chunk marks the member's end; the loop runs readNext again so
                        // the end is judged by the check above.
                        const QByteArray data = m_zip.chunk();
                        if (data.isEmpty()) {
                            m_ended = true;
                            continue;
                        }
                        // Checked after a chunk is read, so a part can pass the bound by at most
                        // one 64 KiB chunk before it is refused.
                        if (m_zip.bytesRead() > kMaxPartBytes) {
                            failTooLarge(
                                QStringLiteral("%1: more than %2 bytes inflated").arg(m_member).arg(kMaxPartBytes));
                        }
                        fedForThisToken += data.size();
                        m_xml.addData(data);
                        continue;
                    }
                    // A workbook never declares entities: one would either vanish from a cell or name
                    // another file, and a declaration can make a few bytes expand without end.
                    if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference) {
                        fail(QStringLiteral("%1: a document type declaration or entity is not allowed (line %2)")
                                 .arg(m_member)
                                 .arg(m_xml.lineNumber()));
                    }
                    // The element depth shows when the root closes: the end tag that brings it
                    // back to 0 sets m_rootClosed.
                    if (token == QXmlStreamReader::StartElement) {
                        ++m_depth;
                    } else if (token == QXmlStreamReader::EndElement && --m_depth == 0) {
                        m_rootClosed = true;
                    }
                    return token;
                }
            }

            QXmlStreamReader& xml()
            {
                return m_xml;
            }
            const QString& member() const
            {
                return m_member;
            }
            int percentRead() const
            {
                return m_zip.percentRead();
            }

        private:
            ZipArchive& m_zip;
            QString m_member;
            QXmlStreamReader m_xml;
            bool m_ended = false;
            int m_depth = 0;
            bool m_rootClosed = false;
        };

        // The shared-strings table kept compact: one UTF-8 text with the end of each entry, so millions
        // of short entries cost their bytes and four more, not a QString each.
        class SharedStrings
        {
        public:
            // Each entry adds its UTF-8 bytes and one end offset. "ab" then "ç" leave the bytes
            // "abç" (4 bytes) and ends {2, 4}, so entry 1 is bytes 2..4. The entry count is
            // checked before the append and the byte count after it.
            void append(const QString& text)
            {
                if (int(m_ends.size()) >= kMaxSharedStrings) {
                    failTooLarge(QStringLiteral("sharedStrings.xml: more than %1 entries").arg(kMaxSharedStrings));
                }
                m_text += text.toUtf8();
                if (m_text.size() > kMaxSharedStringBytes) {
                    failTooLarge(
                        QStringLiteral("sharedStrings.xml: more than %1 bytes of text").arg(kMaxSharedStringBytes));
                }
                m_ends.push_back(quint32(m_text.size()));
            }
            qsizetype size() const
            {
                return qsizetype(m_ends.size());
            }
            // No bounds check here; store checks the index against size() first.
            QString at(qsizetype i) const
            {
                const quint32 begin = i == 0 ? 0 : m_ends[std::size_t(i - 1)];
                return QString::fromUtf8(m_text.constData() + begin, qsizetype(m_ends[std::size_t(i)] - begin));
            }

        private:
            QByteArray m_text;
            std::vector<quint32> m_ends;
        };

        // The text of an <si> or <is> element: its <t> runs, phonetic runs (<rPh>) left out; longer than
        // a cell may be is refused through tooLong.
        QString richText(PartReader& part, const std::function<void()>& tooLong)
        {
            QXmlStreamReader& xml = part.xml();
            // Called with the reader on the opening tag; end holds that element's name, and the
            // text is returned at its matching end tag.
            const QString end = xml.name().toString();
            QString text;
            // phonetic counts the depth of <rPh>, so a <t> inside one is skipped.
            // <r><t>ab</t></r><rPh><t>x</t></rPh><r><t>c</t></r> gives "abc".
            int phonetic = 0;
            bool inRun = false;
            for (;;) {
                const QXmlStreamReader::TokenType token = part.next();
                // The part ending before the closing tag means it was truncated.
                if (token == QXmlStreamReader::EndDocument) {
                    fail(QStringLiteral("%1: the part ends early (cut off or damaged)").arg(part.member()));
                }
                if (token == QXmlStreamReader::StartElement) {
                    if (xml.name() == QLatin1String("rPh")) {
                        ++phonetic;
                    } else if (xml.name() == QLatin1String("t")) {
                        inRun = phonetic == 0;
                    }
                } else if (token == QXmlStreamReader::Characters && inRun) {
                    text += xml.text();
                    // The length is checked as the text grows, so an oversized entry is refused
                    // before it is held whole; both callers pass a function that throws.
                    if (text.size() > kMaxCellLength) {
                        tooLong();
                    }
                } else if (token == QXmlStreamReader::EndElement) {
                    if (xml.name() == QLatin1String("t")) {
                        inRun = false;
                    } else if (xml.name() == QLatin1String("rPh")) {
                        --phonetic;
                    } else if (xml.name() == end) {
                        return text;
                    }
                }
            }
        }

        // Column index (0-based) of a cell reference such as "C12"; -1 when there is none or it lies
        // past the last column a sheet can have.
        int columnOf(QStringView ref)
        {
            // Only uppercase letters count, up to the first other character. "C12" gives 3, so 2.
            // "AA1" gives 1*26+1 = 27, so 26. A reference with no letter or more than three
            // letters gives -1.
            int col = 0;
            int letters = 0;
            for (QChar ch : ref) {
                if (ch >= u'A' && ch <= u'Z') {
                    col = col * 26 + (ch.unicode() - u'A' + 1);
                    if (++letters > 3) {
                        return -1;
                    }
                } else {
                    break;
                }
            }
            return letters && col <= kMaxCellsInRow ? col - 1 : -1;
        }

        struct Workbook
        {
            QString sheet; // the member of the chosen sheet
            bool date1904 = false; // day numbers count from 1904 (workbooks from old Mac spreadsheets)
        };

        Workbook readWorkbook(ZipArchive& zip)
        {
            QHash<QString, QString> targets; // relationship id -> member
            {
                PartReader part(zip, QStringLiteral("xl/_rels/workbook.xml.rels"));
                if (!part.open()) {
                    fail(QStringLiteral("xl/_rels/workbook.xml.rels missing"));
                }
                for (auto token = part.next(); token != QXmlStreamReader::EndDocument; token = part.next()) {
                    const QXmlStreamReader& xml = part.xml();
                    if (token == QXmlStreamReader::StartElement && xml.name() == QLatin1String("Relationship")) {
                        QString target = xml.attributes().value(QLatin1String("Target")).toString();
                        // An absolute target "/xl/worksheets/sheet1.xml" loses its slash; a
                        // relative "worksheets/sheet1.xml" is taken from the folder of
                        // workbook.xml and becomes "xl/worksheets/sheet1.xml".
                        target = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
                        targets.insert(xml.attributes().value(QLatin1String("Id")).toString(), target);
                        // A repeated Id replaces the earlier entry and does not grow the table.
                        if (targets.size() > kMaxListedParts) {
                            failTooLarge(
                                QStringLiteral("workbook.xml.rels: more than %1 relationships").arg(kMaxListedParts));
                        }
                    }
                }
            }
            PartReader part(zip, QStringLiteral("xl/workbook.xml"));
            // readXlsx has already confirmed that xl/workbook.xml is in the archive before calling
            // this.
            part.open();
            Workbook book;
            QString first;
            for (auto token = part.next(); token != QXmlStreamReader::EndDocument; token = part.next()) {
                const QXmlStreamReader& xml = part.xml();
                if (token != QXmlStreamReader::StartElement) {
                    continue;
                }
                if (xml.name() == QLatin1String("workbookPr")) {
                    const auto flag = xml.attributes().value(QLatin1String("date1904"));
                    // The flag is taken as true only for "1" or "true".
                    book.date1904 = flag == QLatin1String("1") || flag == QLatin1String("true");
                } else if (xml.name() == QLatin1String("sheet")) {
                    QString id;
                    for (const QXmlStreamAttribute& a : xml.attributes()) {
                        // Matched by local name, since the namespace prefix varies between
                        // programs.
                        if (a.name() == QLatin1String("id")) { // r:id, whatever the prefix
                            id = a.value().toString();
                        }
                    }
                    // An id with no relationship gives an empty member; first keeps being replaced
                    // while it is empty, so it ends up as the first sheet with a known target.
                    const QString member = targets.value(id);
                    if (first.isEmpty()) {
                        first = member;
                    }
                    // The first sheet named "Sheet1" in any case wins; otherwise the first sheet
                    // with a known target is read.
                    if (book.sheet.isEmpty()
                        && xml.attributes()
                                   .value(QLatin1String("name"))
                                   .compare(QLatin1String("Sheet1"), Qt::CaseInsensitive)
                               == 0) {
                        book.sheet = member;
                    }
                }
            }
            if (book.sheet.isEmpty()) {
                book.sheet = first;
            }
            if (book.sheet.isEmpty()) {
                fail(QStringLiteral("the workbook has no sheet"));
            }
            return book;
        }

        // Whether a number format shows a date: a built-in date format, or a format of its own whose
        // code has a day or a year outside quoted text, escapes and [brackets].
        bool isDateFormat(int id, const QString& code)
        {
            // Built-in formats are judged by id alone: 14..17, 22, 27..36 and 50..58 show dates.
            if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58)) {
                return true;
            }
            if (code.isEmpty()) {
                return false;
            }
            bool quoted = false;
            int bracket = 0;
            // Quoted text, [brackets] such as colours or locales, and the character after \, _ or
            // * are skipped. "yyyy/mm/dd" is a date. "0 \"days\"" and "hh:mm" are not, since only
            // d or y mark a date.
            for (qsizetype i = 0; i < code.size(); ++i) {
                const QChar ch = code.at(i);
                if (quoted) {
                    quoted = ch != u'"';
                } else if (ch == u'"') {
                    quoted = true;
                } else if (ch == u'[') {
                    ++bracket;
                } else if (ch == u']') {
                    // A stray ']' cannot drive the count negative.
                    bracket = qMax(0, bracket - 1);
                } else if (bracket > 0) {
                    continue;
                } else if (ch == u'\\' || ch == u'_' || ch == u'*') {
                    ++i; // the next character is shown as it is
                } else if (ch.toLower() == u'd' || ch.toLower() == u'y') {
                    return true;
                }
            }
            return false;
        }

        // For each cell style (the s of a cell), whether it shows a date.
        std::vector<bool> readDateStyles(ZipArchive& zip)
        {
            std::vector<bool> dateStyles;
            PartReader part(zip, QStringLiteral("xl/styles.xml"));
            if (!part.open()) {
                // Without styles.xml the list is empty and no cell is read as a date.
                return dateStyles;
            }
            // Codes are looked up as each xf is read, so a custom format counts only when it comes
            // earlier in the part, as numFmts does before cellXfs in the schema.
            QHash<int, QString> codes;
            // xf elements also appear under cellStyleXfs; only those inside cellXfs line up with a
            // cell's s index.
            bool inCellXfs = false;
            for (auto token = part.next(); token != QXmlStreamReader::EndDocument; token = part.next()) {
                const QXmlStreamReader& xml = part.xml();
                if (token == QXmlStreamReader::StartElement) {
                    if (xml.name() == QLatin1String("numFmt")) {
                        codes.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                                     xml.attributes().value(QLatin1String("formatCode")).toString());
                        if (codes.size() > kMaxListedParts) {
                            failTooLarge(
                                QStringLiteral("styles.xml: more than %1 number formats").arg(kMaxListedParts));
                        }
                    } else if (xml.name() == QLatin1String("cellXfs")) {
                        inCellXfs = true;
                    } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                        if (int(dateStyles.size()) >= kMaxRows) {
                            failTooLarge(QStringLiteral("styles.xml: more than %1 cell styles").arg(kMaxRows));
                        }
                        const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                        // A missing numFmtId reads as 0, the general format, which is not a date.
                        dateStyles.push_back(isDateFormat(id, codes.value(id)));
                    }
                } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs")) {
                    inCellXfs = false;
                }
            }
            return dateStyles;
        }

        SharedStrings readSharedStrings(ZipArchive& zip)
        {
            SharedStrings shared;
            PartReader part(zip, QStringLiteral("xl/sharedStrings.xml"));
            if (!part.open()) {
                // Without the part the table stays empty, and any shared-string cell then fails as
                // missing.
                return shared;
            }
            for (auto token = part.next(); token != QXmlStreamReader::EndDocument; token = part.next()) {
                if (token == QXmlStreamReader::StartElement && part.xml().name() == QLatin1String("si")) {
                    shared.append(richText(part, [&] {
                        // shared.size() here is the 0-based index of the entry being read.
                        failTooLarge(QStringLiteral("sharedStrings.xml: entry %1 has more than %2 characters")
                                         .arg(shared.size())
                                         .arg(kMaxCellLength));
                    }));
                }
            }
            return shared;
        }

        // The date a spreadsheet's day number stands for (1 is 1900-01-01, counting the 29th of
        // February 1900 that never was), or an invalid date.
        QDate dateOfSerial(double serial, bool date1904)
        {
            // Anything not finite, negative, or past the last day of year 9999 gives an invalid
            // date, so the caller keeps the number.
            if (!std::isfinite(serial) || serial < 0 || serial > 2958465) { // 9999-12-31
                return {};
            }
            // The fraction is the time of day and is dropped: 45000.75 is day 45000.
            const qint64 days = qint64(std::floor(serial));
            if (date1904) {
                return QDate(1904, 1, 1).addDays(days);
            }
            // Serial 1 gives 1900-01-01. Serial 59 gives February 28, and 60, the day that never
            // was, lands on February 28 again. Serial 61 is March 1, after which every serial
            // follows the real calendar. With date1904, serial 0 is 1904-01-01.
            return days < 60 ? QDate(1899, 12, 31).addDays(days) : QDate(1899, 12, 30).addDays(days);
        }

        void readXlsx(const QString& path,
                      int columns,
                      const std::function<void(const SheetRow&)>& row,
                      const std::function<void(int)>& progress)
        {
            ZipArchive zip(path);
            if (!zip.has(QStringLiteral("xl/workbook.xml"))) {
                fail(QStringLiteral("not an .xlsx workbook (xl/workbook.xml missing)"));
            }
            // Read in this order, each part closing the one before. The shared strings stay in
            // memory, bounded by their limits, while the sheet is streamed.
            const Workbook book = readWorkbook(zip);
            const std::vector<bool> dateStyles = readDateStyles(zip);
            const SharedStrings shared = readSharedStrings(zip);

            // The sheet streams through the reader a chunk at a time, so memory does not grow with it.
            PartReader part(zip, book.sheet);
            if (!part.open()) {
                fail(QStringLiteral("sheet %1 missing").arg(book.sheet));
            }
            QXmlStreamReader& xml = part.xml();
            SheetRow current;
            int rowsRead = 0;
            int cellsInRow = 0;
            int lastRow = 0;
            int column = 0;
            QString type;
            bool dateStyle = false;
            bool hasFormula = false;
            bool hasValue = false;
            QString value; // the text of <v>
            bool inRow = false;
            bool inValue = false;
            int lastPercent = -1;
            // hasValue is set even for cells past `columns`, but they are not stored. The cell
            // type picks the conversion: "s" looks up the shared table, "n" or no type reads a
            // number, "b" a boolean, "e" an error, "d" an ISO date, and anything else is kept as
            // text.
            auto store = [&](const QString& text, bool inlineString) {
                hasValue = true;
                if (column >= columns) {
                    return;
                }
                if (inlineString || type == QLatin1String("inlineStr")) {
                    current.cells[column] = text;
                } else if (type == QLatin1String("s")) {
                    bool ok = false;
                    const int i = text.toInt(&ok);
                    // A non-numeric or out-of-range index fails instead of reading past the table.
                    if (!ok || i < 0 || i >= shared.size()) {
                        fail(QStringLiteral("row %1: shared string %2 missing").arg(current.number).arg(text));
                    }
                    current.cells[column] = shared.at(i);
                } else if (type.isEmpty() || type == QLatin1String("n")) {
                    bool ok = false;
                    const double d = text.toDouble(&ok);
                    const QDate date = ok && dateStyle ? dateOfSerial(d, book.date1904) : QDate();
                    // With a date style, "45000" becomes Jalali text; without one, "12.50" becomes
                    // "12.5"; text that is not a number is kept as written.
                    current.cells[column] = date.isValid() ? jalaliText(date) : ok ? numberText(d) : text;
                } else if (type == QLatin1String("b")) {
                    current.cells[column] =
                        text == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                } else if (type == QLatin1String("e")) {
                    // Reached only for columns that are read, so an error in a dropped column
                    // passes.
                    failCell(current.number, column, QStringLiteral("خطای %1 دارد").arg(text));
                } else if (type == QLatin1String("d")) {
                    current.cells[column] = isoDateAsJalali(text);
                } else {
                    current.cells[column] = text; // str
                }
            };
            // Names the cell being read when an inline string or a value grows past
            // kMaxCellLength.
            auto tooLong = [&] {
                failCell(current.number, column, QStringLiteral("بیش از %1 حرف دارد").arg(kMaxCellLength));
            };
            for (;;) {
                const QXmlStreamReader::TokenType token = part.next();
                if (token == QXmlStreamReader::EndDocument) {
                    break;
                }
                if (token == QXmlStreamReader::StartElement) {
                    const auto name = xml.name();
                    if (name == QLatin1String("row")) {
                        // Rows are counted by element, not by their r numbers, so a sparse sheet
                        // with large r values is not refused for them.
                        if (++rowsRead > kMaxRows) {
                            failTooLarge(QStringLiteral("%1: more than %2 rows").arg(book.sheet).arg(kMaxRows));
                        }
                        bool ok = false;
                        const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
                        // A missing or unreadable r continues from the previous row: after r="3",
                        // a row without r is row 4.
                        current = SheetRow{ok ? r : lastRow + 1, QStringList(columns)};
                        lastRow = current.number;
                        column = 0;
                        cellsInRow = 0;
                        inRow = true;
                    } else if (!inRow) {
                        continue;
                    } else if (name == QLatin1String("c")) {
                        if (++cellsInRow > kMaxCellsInRow) {
                            failTooLarge(QStringLiteral("%1: row %2 has more than %3 cells")
                                             .arg(book.sheet)
                                             .arg(current.number)
                                             .arg(kMaxCellsInRow));
                        }
                        const QXmlStreamAttributes attributes = xml.attributes();
                        const int c = columnOf(attributes.value(QLatin1String("r")));
                        // A cell without a usable reference keeps the column that the previous
                        // cell's end advanced to: after r="C5", the next cell without r lands in
                        // D.
                        column = c >= 0 ? c : column;
                        type = attributes.value(QLatin1String("t")).toString();
                        bool ok = false;
                        const int style = attributes.value(QLatin1String("s")).toInt(&ok);
                        // A missing or out-of-range style index reads as not a date.
                        dateStyle = ok && style >= 0 && std::size_t(style) < dateStyles.size()
                                    && dateStyles[std::size_t(style)];
                        hasFormula = false;
                        hasValue = false;
                    } else if (name == QLatin1String("f")) {
                        hasFormula = true;
                    } else if (name == QLatin1String("v")) {
                        inValue = true;
                        value.clear();
                    } else if (name == QLatin1String("is")) {
                        store(richText(part, tooLong), true); // bounded even in a column not read
                    }
                } else if (token == QXmlStreamReader::Characters) {
                    if (inValue) {
                        // A value's text may come in several Characters tokens across chunks, so
                        // it is gathered until </v>.
                        value += xml.text();
                        if (value.size() > kMaxCellLength) {
                            tooLong();
                        }
                    }
                } else if (token == QXmlStreamReader::EndElement) {
                    const auto name = xml.name();
                    if (name == QLatin1String("v") && inValue) {
                        inValue = false;
                        store(value, false);
                    } else if (name == QLatin1String("c")) {
                        // A formula saved by a program that does not compute it has no value yet.
                        if (hasFormula && !hasValue && column < columns) {
                            failCell(current.number,
                                     column,
                                     QStringLiteral(
                                         "فرمولی دارد که مقدار آن حساب نشده است (فایل را در اکسل باز و ذخیره کنید)"));
                        }
                        // The column moves past this cell so that a following cell without a
                        // reference lands next to it.
                        ++column;
                    } else if (name == QLatin1String("row") && inRow) {
                        inRow = false;
                        emitRow(current, row);
                    } else if (name == QLatin1String("sheetData")) {
                        // Parsing stops at the end of the sheet data, so the elements that follow
                        // it in the sheet are never read.
                        break;
                    }
                }
                // Reported only when the percentage of the sheet inflated so far changes; starting
                // from -1 makes the first token report.
                if (progress && part.percentRead() != lastPercent) {
                    lastPercent = part.percentRead();
                    progress(lastPercent);
                }
            }
        }

        // ---- .csv -------------------------------------------------------------------------------------

        // Reads the file a chunk at a time, so memory does not grow with it.
        void readCsv(const QString& path,
                     int columns,
                     const std::function<void(const SheetRow&)>& row,
                     const std::function<void(int)>& progress)
        {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                fail(file.errorString());
            }
            const qint64 size = file.size();
            // The size is checked before any reading.
            if (size > kMaxCsvBytes) {
                failTooLarge(QStringLiteral("%1 bytes, more than %2").arg(size).arg(kMaxCsvBytes));
            }
            // The decoder keeps state across the 1 MiB reads, so a UTF-8 sequence split between
            // two reads still decodes.
            QStringDecoder decoder(QStringDecoder::Utf8);
            QChar separator = u',';
            bool first = true;
            SheetRow current{1, QStringList(columns)};
            int line = 1;
            int column = 0;
            QString cell;
            bool quoted = false;
            bool quoteInQuoted = false; // a quote inside quotes: doubled, or the closing one
            bool carriageReturn = false;
            auto endCell = [&] {
                // Cells past `columns` are dropped, but the column count still advances.
                if (column < columns) {
                    current.cells[column] = cell;
                }
                cell.clear();
                ++column;
            };
            auto endRow = [&] {
                endCell();
                if (line > kMaxRows) {
                    failTooLarge(QStringLiteral("more than %1 lines").arg(kMaxRows));
                }
                emitRow(current, row);
                current = SheetRow{line + 1, QStringList(columns)};
                column = 0;
            };
            // A character-by-character state machine. A quote that opens a cell starts quoted
            // text. Inside it, a doubled quote is one literal quote, while a single quote closes
            // the text and the next character is handled as unquoted. So "a""b",c gives a"b and c.
            auto take = [&](QChar ch) {
                if (quoteInQuoted) {
                    quoteInQuoted = false;
                    if (ch == u'"') {
                        cell += u'"';
                        return;
                    }
                    quoted = false;
                }
                if (quoted) {
                    if (ch == u'"') {
                        quoteInQuoted = true;
                        return;
                    }
                    // A newline inside quotes stays in the cell but still counts toward line
                    // numbers.
                    if (ch == u'\n') {
                        ++line;
                    }
                    cell += ch;
                } else {
                    // A carriage return is held until the next character: before a newline it
                    // disappears, so CRLF ends the row; otherwise it is kept in the cell.
                    if (carriageReturn) {
                        carriageReturn = false;
                        if (ch != u'\n') {
                            cell += u'\r';
                        }
                    }
                    // A quote opens quoted text only at the start of a cell; elsewhere it is kept
                    // as written, so a"b stays a"b.
                    if (ch == u'"' && cell.isEmpty()) {
                        quoted = true;
                    } else if (ch == separator) {
                        endCell();
                    } else if (ch == u'\r') {
                        carriageReturn = true;
                    } else if (ch == u'\n') {
                        endRow();
                        ++line;
                    } else {
                        cell += ch;
                    }
                }
                // Checked after every character, so an unending cell is refused at the first
                // character past the limit.
                if (cell.size() > kMaxCellLength) {
                    failCell(current.number, column, QStringLiteral("بیش از %1 حرف دارد").arg(kMaxCellLength));
                }
            };
            for (;;) {
                const QByteArray bytes = file.read(1 << 20);
                if (bytes.isEmpty()) {
                    break;
                }
                QString text = decoder.decode(bytes);
                if (decoder.hasError()) {
                    fail(QStringLiteral("not UTF-8 text"));
                }
                if (first) {
                    first = false;
                    // A byte-order mark is removed only at the very start of the first chunk.
                    if (text.startsWith(QChar(0xFEFF))) {
                        text.remove(0, 1);
                    }
                    // The separator is the one the first line uses.
                    const QString firstLine = text.left(text.indexOf(u'\n'));
                    if (!firstLine.contains(u',')) {
                        if (firstLine.contains(u';')) {
                            separator = u';';
                        } else if (firstLine.contains(u'\t')) {
                            separator = u'\t';
                        }
                    }
                }
                for (QChar ch : std::as_const(text)) {
                    take(ch);
                }
                if (progress && size > 0) {
                    progress(int(file.pos() * 100 / size));
                }
            }
            // Flushing the decoder turns a sequence cut off at the file's end into an error.
            decoder.decode(QByteArray()); // a sequence cut at the very end
            if (decoder.hasError()) {
                fail(QStringLiteral("not UTF-8 text"));
            }
            // A quote waiting at the end of the file was the closing one.
            if (quoteInQuoted) {
                quoted = false;
            }
            // A carriage return at the very end is kept in the last cell.
            if (carriageReturn) {
                cell += u'\r';
            }
            if (quoted) {
                fail(QStringLiteral("line %1: a quote is not closed").arg(current.number));
            }
            // A last line without a final newline is still emitted; after a trailing newline the
            // column is 0 and the cell empty, so no extra row is added.
            if (column > 0 || !cell.isEmpty()) {
                endRow();
            }
        }

    } // namespace

    QString numberText(double value)
    {
        // Whole numbers below 1e15 in magnitude are printed as integers (12.0 gives "12", -3.0
        // gives "-3"). Others use 15 significant digits, so 0.1+0.2 gives "0.3" and 1e15 gives
        // "1e+15".
        if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
            return QString::number(qint64(value));
        }
        return QString::number(value, 'g', 15);
    }

    void readRows(const QString& path,
                  int columns,
                  const std::function<void(const SheetRow&)>& row,
                  const std::function<void(int)>& progress)
    {
        const QFileInfo info(path);
        // A missing file, a folder, or an unreadable file fails before any reader is chosen.
        if (!info.isFile() || !info.isReadable()) {
            fail(QStringLiteral("%1: file not found or not readable").arg(path));
        }
        // The suffix is compared in lower case, so "LIST.XLSX" is read as .xlsx and a .txt file is
        // read as .csv.
        const QString suffix = info.suffix().toLower();
        if (suffix == QLatin1String("xls")) {
            readXls(path, columns, row, progress);
        } else if (suffix == QLatin1String("xlsx")) {
            readXlsx(path, columns, row, progress);
        } else if (suffix == QLatin1String("csv") || suffix == QLatin1String("txt")) {
            readCsv(path, columns, row, progress);
        } else {
            fail(QStringLiteral("%1: only .xls, .xlsx and .csv files are read").arg(info.fileName()));
        }
        // 100 is reported only after a read completes; a failure throws first.
        if (progress) {
            progress(100);
        }
    }

} // namespace venor::spreadsheet

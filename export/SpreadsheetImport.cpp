#include "SpreadsheetImport.h"

#include "Error.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <cmath>
#include <freexl.h>
#include <memory>
#include <unzip.h>

namespace venor::spreadsheet {

namespace {

const QString kUnreadable = QStringLiteral(".فایل انتخاب شده قابل خواندن نیست");

[[noreturn]] void fail(const QString& detail)
{
    throw Unreadable(kUnreadable + u'\n' + detail);
}

bool blank(const QStringList& cells)
{
    for (const QString& c : cells) {
        if (!c.trimmed().isEmpty()) {
            return false;
        }
    }
    return true;
}

// ---- .xls -------------------------------------------------------------------------------------

void readXls(const QString& path, int columns, const std::function<void(const SheetRow&)>& row,
             const std::function<void(int)>& progress)
{
    const void* raw = nullptr;
    int rc = freexl_open(QFile::encodeName(path).constData(), &raw);
    std::unique_ptr<const void, void (*)(const void*)> handle(raw, [](const void* h) {
        if (h) {
            freexl_close(h);
        }
    });
    if (rc != FREEXL_OK) {
        fail(QStringLiteral("freexl_open: %1").arg(rc));
    }
    unsigned int sheets = 0;
    if (freexl_get_info(raw, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0) {
        fail(QStringLiteral("the workbook has no sheet"));
    }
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
        SheetRow out{int(r) + 1, QStringList(columns)};
        for (unsigned short c = 0; c < cols && c < columns; ++c) {
            FreeXL_CellValue cell;
            if ((rc = freexl_get_cell_value(raw, r, c, &cell)) != FREEXL_OK) {
                fail(QStringLiteral("freexl_get_cell_value(%1, %2): %3").arg(r + 1).arg(c + 1).arg(rc));
            }
            switch (cell.type) {
            case FREEXL_CELL_INT: out.cells[c] = QString::number(cell.value.int_value); break;
            case FREEXL_CELL_DOUBLE: out.cells[c] = numberText(cell.value.double_value); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME: out.cells[c] = QString::fromUtf8(cell.value.text_value); break;
            default: break;
            }
        }
        if (!blank(out.cells)) {
            row(out);
        }
        if (progress && rows > 0 && r % 1000 == 0) {
            progress(int(qint64(r) * 100 / rows));
        }
    }
}

// ---- .xlsx ------------------------------------------------------------------------------------

class ZipArchive
{
public:
    explicit ZipArchive(const QString& path)
        : m_zip(unzOpen64(QFile::encodeName(path).constData()))
    {
        if (!m_zip) {
            fail(QStringLiteral("not a zip archive"));
        }
    }
    ~ZipArchive()
    {
        closeMember();
        unzClose(m_zip);
    }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool has(const QString& member) { return unzLocateFile(m_zip, member.toUtf8().constData(), 0) == UNZ_OK; }

    // Opens a member for reading in chunks; false when there is none.
    bool openMember(const QString& member)
    {
        closeMember();
        if (!has(member)) {
            return false;
        }
        unz_file_info64 info;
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
    // The next chunk of the open member; empty at its end.
    QByteArray chunk()
    {
        QByteArray buffer(1 << 16, Qt::Uninitialized);
        const int n = unzReadCurrentFile(m_zip, buffer.data(), unsigned(buffer.size()));
        if (n < 0) {
            fail(QStringLiteral("damaged archive (%1)").arg(n));
        }
        buffer.truncate(n);
        m_read += n;
        return buffer;
    }
    QByteArray readAll(const QString& member)
    {
        if (!openMember(member)) {
            return {};
        }
        QByteArray all;
        for (QByteArray part = chunk(); !part.isEmpty(); part = chunk()) {
            all += part;
        }
        closeMember();
        return all;
    }
    int percentRead() const { return m_memberSize > 0 ? int(m_read * 100 / m_memberSize) : 0; }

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

void checkXml(const QXmlStreamReader& xml, const QString& member)
{
    if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
        fail(QStringLiteral("%1: %2 (line %3)").arg(member, xml.errorString()).arg(xml.lineNumber()));
    }
}

// The text of an <si> or <is> element: its <t> runs, phonetic runs (<rPh>) left out.
QString richText(QXmlStreamReader& xml)
{
    const QString end = xml.name().toString();
    QString text;
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh")) {
                ++phonetic;
            } else if (xml.name() == QLatin1String("t") && phonetic == 0) {
                text += xml.readElementText();
            }
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh")) {
                --phonetic;
            } else if (xml.name() == end) {
                break;
            }
        }
    }
    return text;
}

// Column index (0-based) of a cell reference such as "C12"; -1 when there is none.
int columnOf(QStringView ref)
{
    int col = 0;
    int letters = 0;
    for (QChar ch : ref) {
        if (ch >= u'A' && ch <= u'Z') {
            col = col * 26 + (ch.unicode() - u'A' + 1);
            ++letters;
        } else {
            break;
        }
    }
    return letters ? col - 1 : -1;
}

QString sheetMember(ZipArchive& zip)
{
    QHash<QString, QString> targets; // relationship id -> member
    {
        QXmlStreamReader xml(zip.readAll(QStringLiteral("xl/_rels/workbook.xml.rels")));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")) {
                QString target = xml.attributes().value(QLatin1String("Target")).toString();
                target = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
                targets.insert(xml.attributes().value(QLatin1String("Id")).toString(), target);
            }
        }
        checkXml(xml, QStringLiteral("workbook.xml.rels"));
    }
    QXmlStreamReader xml(zip.readAll(QStringLiteral("xl/workbook.xml")));
    QString first;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("sheet")) {
            QString id;
            for (const QXmlStreamAttribute& a : xml.attributes()) {
                if (a.name() == QLatin1String("id")) { // r:id, whatever the prefix
                    id = a.value().toString();
                }
            }
            const QString member = targets.value(id);
            if (first.isEmpty()) {
                first = member;
            }
            if (xml.attributes().value(QLatin1String("name")).compare(QLatin1String("Sheet1"), Qt::CaseInsensitive) == 0) {
                return member;
            }
        }
    }
    checkXml(xml, QStringLiteral("workbook.xml"));
    if (first.isEmpty()) {
        fail(QStringLiteral("the workbook has no sheet"));
    }
    return first;
}

void readXlsx(const QString& path, int columns, const std::function<void(const SheetRow&)>& row,
              const std::function<void(int)>& progress)
{
    ZipArchive zip(path);
    if (!zip.has(QStringLiteral("xl/workbook.xml"))) {
        fail(QStringLiteral("not an .xlsx workbook (xl/workbook.xml missing)"));
    }
    const QString member = sheetMember(zip);

    QStringList shared;
    {
        QXmlStreamReader xml(zip.readAll(QStringLiteral("xl/sharedStrings.xml")));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
                shared.append(richText(xml));
            }
        }
        checkXml(xml, QStringLiteral("sharedStrings.xml"));
    }

    // The sheet streams through the reader a chunk at a time, so memory does not grow with it.
    if (!zip.openMember(member)) {
        fail(QStringLiteral("sheet %1 missing").arg(member));
    }
    QXmlStreamReader xml;
    SheetRow current;
    int lastRow = 0;
    int column = 0;
    QString type;
    QString value;   // the text of <v>, or of the <t> runs of an inline string
    bool inRow = false;
    bool inValue = false;
    bool inInline = false;
    bool inRun = false;
    int phonetic = 0;
    bool done = false;
    int lastPercent = -1;
    auto store = [&](const QString& text, bool inlineString) {
        if (column >= columns) {
            return;
        }
        if (inlineString || type == QLatin1String("inlineStr")) {
            current.cells[column] = text;
        } else if (type == QLatin1String("s")) {
            bool ok = false;
            const int i = text.toInt(&ok);
            if (!ok || i < 0 || i >= shared.size()) {
                fail(QStringLiteral("row %1: shared string %2 missing").arg(current.number).arg(text));
            }
            current.cells[column] = shared.at(i);
        } else if (type.isEmpty() || type == QLatin1String("n")) {
            bool ok = false;
            const double d = text.toDouble(&ok);
            current.cells[column] = ok ? numberText(d) : text;
        } else if (type == QLatin1String("b")) {
            current.cells[column] = text == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else {
            current.cells[column] = text; // str, e, d
        }
    };
    while (!done) {
        while (!done) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::Invalid) {
                if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                    break; // more data is needed
                }
                fail(QStringLiteral("%1: %2 (line %3)").arg(member, xml.errorString()).arg(xml.lineNumber()));
            }
            if (token == QXmlStreamReader::StartElement) {
                const auto name = xml.name();
                if (name == QLatin1String("row")) {
                    bool ok = false;
                    const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
                    current = SheetRow{ok ? r : lastRow + 1, QStringList(columns)};
                    lastRow = current.number;
                    column = 0;
                    inRow = true;
                } else if (!inRow) {
                    continue;
                } else if (name == QLatin1String("c")) {
                    const int c = columnOf(xml.attributes().value(QLatin1String("r")));
                    column = c >= 0 ? c : column;
                    type = xml.attributes().value(QLatin1String("t")).toString();
                } else if (name == QLatin1String("v")) {
                    inValue = true;
                    value.clear();
                } else if (name == QLatin1String("is")) {
                    inInline = true;
                    value.clear();
                } else if (name == QLatin1String("rPh")) {
                    ++phonetic;
                } else if (name == QLatin1String("t") && inInline && phonetic == 0) {
                    inRun = true;
                }
            } else if (token == QXmlStreamReader::Characters) {
                if (inValue || inRun) {
                    value += xml.text();
                }
            } else if (token == QXmlStreamReader::EndElement) {
                const auto name = xml.name();
                if (name == QLatin1String("v") && inValue) {
                    inValue = false;
                    store(value, false);
                } else if (name == QLatin1String("t")) {
                    inRun = false;
                } else if (name == QLatin1String("rPh")) {
                    --phonetic;
                } else if (name == QLatin1String("is") && inInline) {
                    inInline = false;
                    store(value, true);
                } else if (name == QLatin1String("c")) {
                    ++column;
                } else if (name == QLatin1String("row") && inRow) {
                    inRow = false;
                    if (!blank(current.cells)) {
                        row(current);
                    }
                } else if (name == QLatin1String("sheetData")) {
                    done = true;
                }
            } else if (token == QXmlStreamReader::EndDocument) {
                break;
            }
        }
        if (done) {
            break;
        }
        const QByteArray data = zip.chunk();
        if (data.isEmpty()) {
            fail(QStringLiteral("%1: the sheet ends early").arg(member));
        }
        xml.addData(data);
        if (progress && zip.percentRead() != lastPercent) {
            lastPercent = zip.percentRead();
            progress(lastPercent);
        }
    }
}

// ---- .csv -------------------------------------------------------------------------------------

void readCsv(const QString& path, int columns, const std::function<void(const SheetRow&)>& row,
             const std::function<void(int)>& progress)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(file.errorString());
    }
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        fail(QStringLiteral("not UTF-8 text"));
    }
    // The separator is the one the first line uses.
    const QString firstLine = text.left(text.indexOf(u'\n'));
    QChar separator = u',';
    if (!firstLine.contains(u',')) {
        if (firstLine.contains(u';')) {
            separator = u';';
        } else if (firstLine.contains(u'\t')) {
            separator = u'\t';
        }
    }
    SheetRow current{1, QStringList(columns)};
    int line = 1;
    int column = 0;
    QString cell;
    bool quoted = false;
    auto endCell = [&] {
        if (column < columns) {
            current.cells[column] = cell;
        }
        cell.clear();
        ++column;
    };
    auto endRow = [&] {
        endCell();
        if (!blank(current.cells)) {
            row(current);
        }
        current = SheetRow{line + 1, QStringList(columns)};
        column = 0;
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            if (ch == u'"') {
                if (i + 1 < n && text.at(i + 1) == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (ch == u'\n') {
                    ++line;
                }
                cell += ch;
            }
        } else if (ch == u'"' && cell.isEmpty()) {
            quoted = true;
        } else if (ch == separator) {
            endCell();
        } else if (ch == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') {
            continue;
        } else if (ch == u'\n') {
            endRow();
            ++line;
            if (progress && line % 5000 == 0) {
                progress(int(i * 100 / n));
            }
        } else {
            cell += ch;
        }
    }
    if (quoted) {
        fail(QStringLiteral("line %1: a quote is not closed").arg(current.number));
    }
    if (column > 0 || !cell.isEmpty()) {
        endRow();
    }
}

} // namespace

QString numberText(double value)
{
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
        return QString::number(qint64(value));
    }
    return QString::number(value, 'g', 15);
}

void readRows(const QString& path, int columns, const std::function<void(const SheetRow&)>& row,
              const std::function<void(int)>& progress)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        fail(QStringLiteral("%1: file not found or not readable").arg(path));
    }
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
    if (progress) {
        progress(100);
    }
}

} // namespace venor::spreadsheet

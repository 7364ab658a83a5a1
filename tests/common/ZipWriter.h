/*
 * Builds zip archives by hand, header by header, so a test can shape .xlsx packages that a
 * ready-made writer would not produce. Each add call writes one member at the current end of the
 * file. It writes a local header with the checksum and sizes zeroed, then the compressed pieces
 * and an empty final block, and then seeks back to patch the checksum and both sizes into that
 * header. The Entry records gathered along the way feed close, which appends the central directory
 * and the end record, so call close once, after the last add. A failed write, a failed compression
 * or a size too large for 32 bits clears m_ok, and only close reports it.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <functional>
#include <zlib.h>

// Writes a zip archive by streaming, for .xlsx files a test builds part by part: small parts as
// they are, and hostile ones (gigabytes inflated from a few MB) without ever holding them. A
// member is a series of pieces, each repeated: a piece is deflated once on its own (a fresh
// stream flushed to a byte boundary, so it refers to nothing before it) and its output written
// as many times as the piece repeats, which is a valid deflate stream of the whole.
namespace zipwriter
{

    // When times is below 1, the loop in add never runs, so the piece adds nothing to the member,
    // although its bytes are still compressed.
    struct Piece
    {
        QByteArray bytes;
        qint64 times = 1;
    };

    class ZipWriter
    {
    public:
        // The file is truncated on open. If the open fails, m_ok stays false, so close returns
        // false even though each add still runs.
        explicit ZipWriter(const QString& path)
            : m_file(path)
        {
            m_ok = m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        }

        void add(const QString& name, const QByteArray& content)
        {
            // A whole member given as a single piece, written once.
            add(name, QList<Piece>{{content, 1}});
        }

        void add(const QString& name, const QList<Piece>& pieces)
        {
            // i counts the pieces already handed to the callback. The lambda refers to i and to
            // pieces, and both live until the inner add returns.
            qsizetype i = 0;
            add(name, [&](Piece& piece) {
                if (i == pieces.size()) {
                    return false;
                }
                piece = pieces.at(i++);
                return true;
            });
        }

        // A member made of the pieces next() gives until it returns false.
        void add(const QString& name, const std::function<bool(Piece&)>& next)
        {
            const QByteArray fileName = name.toUtf8();
            // The offset of the member's header is taken before the header is written. Both the
            // central directory and the patch at the end of this method use it.
            Entry entry{fileName, quint32(m_file.pos())};
            QByteArray header;
            // The local header fields, in order: signature, version needed (20), flags (0),
            // method, time (0), date, and then three 32-bit slots left at zero for now.
            put32(header, 0x04034b50);
            put16(header, 20);
            put16(header, 0);
            put16(header, 8); // deflated
            put16(header, 0);
            put16(header, 0x21); // 1980-01-01
            put32(header, 0); // crc and sizes, written once known
            put32(header, 0);
            put32(header, 0);
            put16(header, quint16(fileName.size()));
            put16(header, 0);
            header += fileName;
            write(header);
            // crc starts from zlib's initial value and grows with crc32_combine, so the checksum
            // of gigabytes of content comes from one checksum per piece.
            uLong crc = crc32(0, nullptr, 0);
            qint64 packed = 0;
            qint64 size = 0;
            Piece piece;
            while (next(piece)) {
                // A repeated piece gets the strongest compression because its output is written
                // many times over. A piece written once only needs speed.
                const QByteArray deflated =
                    deflatePiece(piece.bytes, piece.times > 1 ? Z_BEST_COMPRESSION : Z_BEST_SPEED);
                const uLong pieceCrc =
                    crc32(0, reinterpret_cast<const Bytef*>(piece.bytes.constData()), uInt(piece.bytes.size()));
                // Each copy extends the running checksum as if the piece's bytes followed once
                // more. For example, a 1 MiB piece with times 1000 makes 1000 combines and writes
                // its compressed output 1000 times.
                for (qint64 t = 0; t < piece.times; ++t) {
                    write(deflated);
                    crc = crc32_combine(crc, pieceCrc, z_off_t(piece.bytes.size()));
                }
                packed += deflated.size() * piece.times;
                size += qint64(piece.bytes.size()) * piece.times;
            }
            write(QByteArray("\x03\x00", 2)); // the last block, empty
            packed += 2;
            // The 32-bit size fields of a zip cannot hold 0xFFFFFFFF or more, so such a member
            // fails the whole archive. The fields below are still written, cut to 32 bits.
            m_ok = m_ok && size < 0xFFFFFFFFLL && packed < 0xFFFFFFFFLL;
            entry.crc = quint32(crc);
            entry.packed = quint32(packed);
            entry.size = quint32(size);
            const qint64 end = m_file.pos();
            // The checksum slot sits 14 bytes into the local header, after the 4-byte signature
            // and five 2-byte fields. The three values go there, and the file position then
            // returns to the end for the next member.
            m_file.seek(entry.offset + 14);
            QByteArray sizes;
            put32(sizes, entry.crc);
            put32(sizes, entry.packed);
            put32(sizes, entry.size);
            write(sizes);
            m_file.seek(end);
            m_entries.append(entry);
        }

        // Writes the central directory; false when anything failed.
        bool close()
        {
            const quint32 start = quint32(m_file.pos());
            QByteArray directory;
            // One central directory record per member, repeating its method, date, checksum and
            // sizes, plus the offset of its local header. The comment, disk and attribute fields
            // are zero.
            for (const Entry& e : std::as_const(m_entries)) {
                put32(directory, 0x02014b50);
                put16(directory, 20);
                put16(directory, 20);
                put16(directory, 0);
                put16(directory, 8);
                put16(directory, 0);
                put16(directory, 0x21);
                put32(directory, e.crc);
                put32(directory, e.packed);
                put32(directory, e.size);
                put16(directory, quint16(e.name.size()));
                put16(directory, 0);
                put16(directory, 0);
                put16(directory, 0);
                put16(directory, 0);
                put32(directory, 0);
                put32(directory, e.offset);
                directory += e.name;
            }
            // The directory's size is taken before the end record is appended, because the end
            // record gives the size of the member records alone. It then gives the member count
            // twice and the offset where the directory starts.
            const quint32 directorySize = quint32(directory.size());
            put32(directory, 0x06054b50);
            put16(directory, 0);
            put16(directory, 0);
            put16(directory, quint16(m_entries.size()));
            put16(directory, quint16(m_entries.size()));
            put32(directory, directorySize);
            put32(directory, start);
            put16(directory, 0);
            write(directory);
            m_file.close();
            return m_ok;
        }

    private:
        struct Entry
        {
            QByteArray name;
            quint32 offset = 0;
            quint32 crc = 0;
            quint32 packed = 0;
            quint32 size = 0;
        };

        static void put16(QByteArray& out, quint16 v)
        {
            out.append(char(v & 0xFF)).append(char(v >> 8));
        }
        static void put32(QByteArray& out, quint32 v)
        {
            for (int b = 0; b < 4; ++b) {
                out.append(char((v >> (8 * b)) & 0xFF));
            }
        }
        void write(const QByteArray& bytes)
        {
            // Once a write fails, the short-circuit skips every later write and m_ok stays false.
            m_ok = m_ok && m_file.write(bytes) == bytes.size();
        }

        QByteArray deflatePiece(const QByteArray& bytes, int level)
        {
            z_stream z{};
            // Window bits of -15 give raw deflate with no zlib header or trailer, which is the
            // form a zip member holds.
            if (deflateInit2(&z, level, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
                m_ok = false;
                return {};
            }
            // deflateBound gives the largest output this input can produce. The extra 64 bytes
            // leave room for the flush marker, so a single deflate call must take all of the
            // input.
            QByteArray out(int(deflateBound(&z, uLong(bytes.size()))) + 64, Qt::Uninitialized);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
            z.avail_in = uInt(bytes.size());
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = uInt(out.size());
            // Z_FULL_FLUSH ends the output on a byte boundary and drops the history without
            // marking a final block. That lets the outputs of pieces be joined, with the empty
            // final block written after them.
            m_ok = m_ok && deflate(&z, Z_FULL_FLUSH) == Z_OK && z.avail_in == 0;
            // Cuts the buffer to the bytes deflate actually wrote.
            out.truncate(out.size() - qsizetype(z.avail_out));
            deflateEnd(&z);
            return out;
        }

        QFile m_file;
        QList<Entry> m_entries;
        bool m_ok = false;
    };

    // The parts of a one-sheet workbook ("Sheet1") around the sheet's XML and, when given, the
    // shared strings and the styles.
    inline void addWorkbookParts(ZipWriter& zip, bool sharedStrings, bool styles, const QByteArray& workbookExtra = {})
    {
        // Only the workbook part is named in the content types; every other .xml part falls under
        // the default xml type.
        QByteArray types =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/xl/workbook.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
            "</Types>";
        zip.add(QStringLiteral("[Content_Types].xml"), types);
        // workbookExtra goes inside <workbook>, before <sheets>.
        zip.add(QStringLiteral("xl/workbook.xml"),
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                    + workbookExtra
                    + "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
        // rId1 targets worksheets/sheet1.xml relative to xl/, so the caller adds the sheet as
        // xl/worksheets/sheet1.xml. When their flag is set, rId2 and rId3 likewise point at
        // xl/sharedStrings.xml and xl/styles.xml, which the caller adds too.
        QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                          "<Relationship Id=\"rId1\" "
                          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                          "Target=\"worksheets/sheet1.xml\"/>";
        if (sharedStrings) {
            rels += "<Relationship Id=\"rId2\" "
                    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
                    "Target=\"sharedStrings.xml\"/>";
        }
        if (styles) {
            rels += "<Relationship Id=\"rId3\" "
                    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
                    "Target=\"styles.xml\"/>";
        }
        zip.add(QStringLiteral("xl/_rels/workbook.xml.rels"), rels + "</Relationships>");
    }

    // Rows go between sheetHead and sheetTail. For example, the pieces {sheetHead()},
    // repeated(row, n) and {sheetTail()} together stream one sheet1.xml.
    inline QByteArray sheetHead()
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
               "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    }

    inline QByteArray sheetTail()
    {
        return "</sheetData></worksheet>";
    }

    // A piece of `bytes` repeated to about `total` bytes, in slices of about a megabyte.
    inline QList<Piece> repeated(const QByteArray& bytes, qint64 total)
    {
        // The slice holds as many whole copies of bytes as fit in 1 MiB, and at least one. A
        // 100-byte row gives 10485 copies, 1048500 bytes; for a total of 1e9 that slice repeats
        // 953 times, about 999 MB. A total smaller than one slice still gives one slice.
        const QByteArray slice = bytes.repeated(qMax<qsizetype>(1, (1 << 20) / bytes.size()));
        return {{slice, qMax<qint64>(1, total / slice.size())}};
    }

} // namespace zipwriter

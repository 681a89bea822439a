#include "bills/windows/VoucherRemark.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <optional>

#include "bills/windows/VoucherPrint.h"

namespace {

/// The remark's box, where its lines start, and what they keep clear of the box's frame, mm.
constexpr double kBoxRight = 261;
constexpr double kBoxBottom = 187;
constexpr double kLeft = 98;
constexpr double kTop = 165;
constexpr double kInset = 0.5;
/// Kept clear between a remark line and a closing text beside or above it, mm: a little more than a
/// blank of the smallest size, so that the two never read as one line.
constexpr double kBeside = 3;
constexpr double kFullRoom = kBoxRight - kInset - kLeft;

const QString kEllipsis(QChar(0x2026));
/// The voucher's font (as the millimetre printing starts a job).
const QString kFontName = QStringLiteral("굴림체");

/// The voucher's font measured at the resolution of a printer (1200 dots an inch), in millimetres.
class Measure {
public:
    Measure() : m_device(1, 1, QImage::Format_Mono)
    {
        const int dotsPerMetre = qRound(kDotsPerInch / 0.0254);
        m_device.setDotsPerMeterX(dotsPerMetre);
        m_device.setDotsPerMeterY(dotsPerMetre);
    }
    double width(const QString& text, int size, bool bold = false) const
    {
        return text.isEmpty() ? 0 : metrics(size, bold).horizontalAdvance(text) / kDotsPerMm;
    }
    double height(int size, bool bold = false) const { return metrics(size, bold).height() / kDotsPerMm; }

private:
    static constexpr double kDotsPerInch = 1200;
    static constexpr double kDotsPerMm = kDotsPerInch / 25.4;
    QFontMetricsF metrics(int size, bool bold) const
    {
        QFont font(kFontName);
        font.setPointSizeF(size);
        font.setBold(bold);
        return QFontMetricsF(font, &m_device);
    }
    QImage m_device;
};

/// A closing text of the copy where it stands, mm.
struct Taken {
    double left, top, bottom;
};

std::vector<Taken> takenOn(const Measure& measure, const QString& copyName)
{
    std::vector<Taken> taken;
    for (const VoucherRemark::ClosingText& t : VoucherRemark::ClosingTexts(copyName)) {
        const double width = measure.width(t.text, VoucherRemark::kClosingSize, true);
        taken.push_back(
            {(t.x1 + VoucherRemark::kClosingRight - width) / 2, t.y, t.y + measure.height(VoucherRemark::kClosingSize, true)});
    }
    return taken;
}

/// The places of the lines at one size, from the first line down: a place beside a closing text is as
/// wide as the text leaves clear (narrow), any other as wide as the box (full).
class Places {
public:
    Places(const Measure& measure, const std::vector<Taken>& taken, int size)
        : m_taken(taken), m_height(measure.height(size)), m_pitch(kPitch * m_height)
    {
    }
    /// The place where the next line goes is in the box.
    bool left() const { return m_top + m_height <= kBoxBottom - kInset + 1e-9; }
    double top() const { return m_top; }
    /// The width of the place, from the remark's left edge.
    double room() const
    {
        double room = kFullRoom;
        for (const Taken& t : m_taken)
            if (meets(t))
                room = std::min(room, t.left - kBeside - kLeft);
        return std::max(0.0, room);
    }
    bool full() const { return room() >= kFullRoom; }
    /// On to the next line's place.
    void next() { m_top += m_pitch; }
    /// On to the first place under the closing texts this one is beside.
    void under()
    {
        double below = m_top + m_pitch;
        for (const Taken& t : m_taken)
            if (meets(t))
                below = std::max(below, t.bottom + kInset);
        m_top = below;
    }

private:
    /// Lines stand a little more than their height apart, so that no two touch.
    static constexpr double kPitch = 1.1;
    bool meets(const Taken& t) const { return m_top < t.bottom + kInset && t.top < m_top + m_height + kInset; }

    const std::vector<Taken>& m_taken;
    double m_height;
    double m_pitch;
    double m_top = kTop;
};

/// The remark's typed lines: line breaks of either kind, empty lines at the end left out.
QStringList typedLines(const QString& remark)
{
    QStringList lines = QString(remark).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

/// A typed line broken at blanks into lines no wider than room; a word wider than room is broken
/// between its letters.
QStringList wrapped(const Measure& measure, const QString& line, int size, double room)
{
    QStringList out;
    QString current;
    const auto fits = [&](const QString& text) { return measure.width(text, size) <= room + 1e-9; };
    for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString joined = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
        if (fits(joined)) {
            current = joined;
            continue;
        }
        if (!current.isEmpty())
            out << current;
        current.clear();
        for (qsizetype i = 0; i < word.size();) {
            const qsizetype n = word.at(i).isHighSurrogate() && i + 1 < word.size() ? 2 : 1;
            const QString piece = word.mid(i, n);
            if (!current.isEmpty() && !fits(current + piece)) {
                out << current;
                current.clear();
            }
            current += piece;
            i += n;
        }
    }
    if (!current.isEmpty() || out.isEmpty())
        out << current;
    return out;
}

/// A placed line with the width of its place.
struct Placed {
    VoucherRemark::Layout::Line line;
    double room;
};

/// The typed lines laid out at a size: each whole where its place holds it (beside a closing text as
/// well), else wrapped over places as wide as the box. False when the box ran out first; placed then
/// holds what fitted.
bool flow(const Measure& measure, const QStringList& lines, const std::vector<Taken>& taken, int size,
          std::vector<Placed>& placed)
{
    Places places(measure, taken, size);
    const auto put = [&](const QString& text) {
        placed.push_back({{places.top(), text}, places.room()});
        places.next();
    };
    for (const QString& line : lines) {
        // As typed where it fits its place; an empty line keeps its place too.
        for (;;) {
            if (!places.left())
                return false;
            if (line.trimmed().isEmpty() || measure.width(line, size) <= places.room() + 1e-9) {
                put(line);
                break;
            }
            if (!places.full()) {
                places.under();
                continue;
            }
            for (const QString& piece : wrapped(measure, line, size, kFullRoom)) {
                while (places.left() && !places.full())
                    places.under();
                if (!places.left())
                    return false;
                put(piece);
            }
            break;
        }
    }
    return true;
}

/// A copy and how much its box holds at the smallest size: lines across the whole width of the box
/// (lines beside the closing texts come on top), and characters of Hangul in such a line.
struct Room {
    QString copy;
    int characters = 0;
    int lines = 0;
};

Room RoomOn(const QString& copyName)
{
    const Measure measure;
    const std::vector<Taken> taken = takenOn(measure, copyName);
    Room room{copyName};
    for (Places places(measure, taken, VoucherRemark::kMinimumSize); places.left();) {
        if (places.full()) {
            ++room.lines;
            places.next();
        } else {
            places.under();
        }
    }
    room.characters = int(std::floor(kFullRoom / measure.width(QStringLiteral("가"), VoucherRemark::kMinimumSize)));
    return room;
}

/// Nothing when the remark prints whole on every copy of the copy kind; else the copy with the fewest
/// lines among those that would print it cut, so that a remark shortened to its room fits them all.
std::optional<Room> cutOn(const QString& remark, const QString& copyKind)
{
    const QStringList& all = VoucherPrint::AllCopies();
    std::optional<Room> tightest;
    for (const QString& copy : all.contains(copyKind) ? QStringList{copyKind} : all) {
        if (VoucherRemark::Lay(remark, copy).whole)
            continue;
        const Room on = RoomOn(copy);
        if (!tightest || on.lines < tightest->lines)
            tightest = on;
    }
    return tightest;
}

/// What the box of a copy holds, in the words of the messages.
QString roomText(const Room& room)
{
    return QStringLiteral("전표 %1의 비고 칸에는 한 줄에 한글 %2자씩 %3줄까지 인쇄됩니다.")
        .arg(room.copy)
        .arg(room.characters)
        .arg(room.lines);
}

}  // namespace

namespace VoucherRemark {

std::vector<ClosingText> ClosingTexts(const QString& copyName)
{
    // The copies in their order: kept by the dispatching site, kept by the receiving site, sent back.
    const QStringList& copies = VoucherPrint::AllCopies();
    if (copyName == copies.at(1))
        return {{QStringLiteral("상기 품목을 원가이체하오니 확인바랍니다."), 166, 94},
                {QStringLiteral("반출현장소장  重機 事業所長     (인)"), 178, 142}};
    if (copyName == copies.at(2))
        return {{QStringLiteral("상기와 같이 반입확인 및 원가이체하오니 평가하여 주시기바랍니다."), 166, 94},
                {QStringLiteral("반출현장소장 重機 事業所長  (인)     반입현장소장                  (인)"), 178, 100}};
    return {};
}

Layout Lay(const QString& remark, const QString& copyName)
{
    const Measure measure;
    const QStringList lines = typedLines(remark);
    const std::vector<Taken> taken = takenOn(measure, copyName);
    Layout layout;
    layout.left = kLeft;
    std::vector<Placed> placed;
    layout.whole = false;
    for (int size = kSize; size >= kMinimumSize && !layout.whole; --size) {
        layout.size = size;
        placed.clear();
        layout.whole = flow(measure, lines, taken, size, placed);
    }
    // Cut: what fitted at the smallest size, its last line ending in the ellipsis within its place.
    if (!layout.whole && !placed.empty()) {
        Placed& last = placed.back();
        QString& text = last.line.text;
        while (!text.isEmpty() && measure.width(text + kEllipsis, layout.size) > last.room)
            text.chop(text.size() >= 2 && text.at(text.size() - 1).isLowSurrogate() ? 2 : 1);
        text += kEllipsis;
    }
    for (const Placed& p : placed)
        layout.lines.push_back(p.line);
    return layout;
}

QString Refusal(const QString& remark, const QString& copyKind)
{
    const std::optional<Room> cut = cutOn(remark, copyKind);
    if (!cut)
        return {};
    return QStringLiteral("비고가 길어 전표에 다 인쇄할 수 없으므로 저장하지 않았습니다.\r\n\r\n") + roomText(*cut)
           + QStringLiteral("\r\n비고를 줄인 뒤 다시 저장하세요.");
}

QString PrintQuestion(const QString& remark, const QString& copyKind)
{
    const std::optional<Room> cut = cutOn(remark, copyKind);
    if (!cut)
        return {};
    return QStringLiteral("비고가 길어 전표에 다 인쇄할 수 없습니다.\r\n"
                          "인쇄하면 넘치는 부분은 빠지고 마지막 줄 끝에 \"…\"가 붙습니다.\r\n\r\n")
           + roomText(*cut) + QStringLiteral("\r\n그래도 인쇄하시겠습니까?");
}

}  // namespace VoucherRemark

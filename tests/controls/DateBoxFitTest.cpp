// Every kind of date box shows a full date whole, whatever font it is given and however narrow a window
// places it: the box is never narrower than its widest text needs.
#include <QApplication>
#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <memory>

#include "controls/DUDateAdv.h"
#include "controls/DUTerm.h"
#include "controls/DateMaskEdit.h"
#include "controls/duDate.h"
#include "support/TextShownWhole.h"
#include "ui/Twips.h"

namespace {

struct Kind {
    const char* name;
    /// Makes the control in the host and gives its date fields.
    std::function<QWidget*(QWidget& host, std::vector<DateMaskEdit*>& fields)> make;
    /// The width in twips the tightest window of the system places it with.
    int placedWidth;
};

/// A date box of one date part.
template <class Box>
QWidget* dateBox(QWidget& host, std::vector<DateMaskEdit*>& fields)
{
    auto* box = new Box(&host);
    fields = {box->meDate()};
    return box;
}

const Kind kKinds[] = {
    {"DUDateAdv", &dateBox<DUDateAdv>, 1650},
    {"duDate", &dateBox<duDate>, 1350},
    {"DUTerm",
     [](QWidget& host, std::vector<DateMaskEdit*>& fields) {
         auto* box = new DUTerm(&host);
         fields = {box->meDate(0), box->meDate(1)};
         return box;
     },
     3600},
};

struct FontCase {
    const char* family;
    double points;
};

const FontCase kFonts[] = {{"굴림", 9}, {"굴림체", 9.75}, {"굴림", 12}, {"DejaVu Sans", 11}};

TEST(DateBoxFitTest, EveryKindShowsAFullDateWholeInAnyFontAndPlacement)
{
    for (const Kind& kind : kKinds) {
        for (const FontCase& f : kFonts) {
            SCOPED_TRACE(std::string(kind.name) + " " + f.family + " " + std::to_string(f.points));
            QWidget host;
            host.resize(900, 120);
            auto* other = new QLineEdit(&host);
            std::vector<DateMaskEdit*> fields;
            QWidget* box = kind.make(host, fields);
            QFont font{QString::fromUtf8(f.family)};
            font.setPointSizeF(f.points);
            box->setFont(font);
            // As a window places it: its own rectangle, written in twips.
            box->setGeometry(Twips::toPixelRect(120, 90, kind.placedWidth, 330));
            host.show();
            other->setFocus();
            QCoreApplication::processEvents();
            for (size_t i = 0; i < fields.size(); ++i) {
                for (const QString& date : {QStringLiteral("2026-11-21"), QStringLiteral("2000-08-08"), QString()}) {
                    fields[i]->writeDateText(date);
                    TextShownWhole::expectShownWhole(
                        *fields[i],
                        QStringLiteral("%1_%2_%3").arg(QLatin1String(kind.name)).arg(i).arg(QString::number(f.points)));
                }
            }
        }
    }
}

TEST(DateBoxFitTest, AFontChangedLaterWidensTheBoxAgain)
{
    QWidget host;
    host.resize(900, 120);
    auto* other = new QLineEdit(&host);
    auto* box = new DUDateAdv(&host);
    box->setGeometry(Twips::toPixelRect(120, 90, 1650, 330));
    host.show();
    other->setFocus();
    QCoreApplication::processEvents();
    const int before = box->width();
    QFont large(QStringLiteral("굴림"));
    large.setPointSizeF(14);
    box->setFont(large);
    QCoreApplication::processEvents();
    EXPECT_GT(box->width(), before);
    box->meDate()->writeDateText(QStringLiteral("2026-12-18"));
    TextShownWhole::expectShownWhole(*box->meDate(), QStringLiteral("DUDateAdv_large"));
}

}  // namespace

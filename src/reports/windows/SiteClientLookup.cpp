/*
 * Builds a site box at index 0 and a client box at index 1 and keeps the client tied to the site.
 * The chosen name is a box's text and the chosen key its Tag, so the widgets hold the whole state.
 * Return hands the typed text to MasterLookup, and a chosen record comes back through InputData,
 * which fills the box. A change of the site's text runs siteChanged, which drops the client.
 */
#include "reports/windows/SiteClientLookup.h"

#include <QLabel>

#include "controls/DUText.h"
#include "masters/windows/MasterLookup.h"
#include "shell/RecordLookup.h"
#include "shell/WindowCalls.h"
#include "shell/WindowParts.h"
#include "ui/KeyCodes.h"

namespace {

constexpr int kBoxTop = 90;
constexpr int kBoxHeight = 300;
constexpr int kLabelGap = 60;
constexpr int kLabelWidth = 1000;

// A Tag of " 42 " gives 42, and an empty or non-numeric one gives 0. The reset value "1" is itself
// a number and gives 1, so a caller must take both 0 and 1 as nothing chosen.
qint64 codeOf(const DUText* box)
{
    bool ok = false;
    const qint64 code = box->Tag().trimmed().toLongLong(&ok);
    return ok ? code : 0;
}

}  // namespace

SiteClientLookup::SiteClientLookup(QWidget& window, QWidget& bar, const QString& siteLabel, const QString& clientLabel,
                                   int siteLeft, int clientLeft, int boxWidth)
    : QObject(&window), m_window(window)
{
    const QString labels[2] = {siteLabel, clientLabel};
    const int lefts[2] = {siteLeft, clientLeft};
    for (int i = 0; i < 2; ++i) {
        m_label[i] = new QLabel(labels[i], &bar);
        m_label[i]->setObjectName(QStringLiteral("lblInput_%1").arg(i));
        m_label[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The label ends kLabelGap before its box: for a box at 2000 it runs from 940 to 1940.
        WindowParts::Place(m_label[i], lefts[i] - kLabelGap - kLabelWidth, kBoxTop, kLabelWidth, kBoxHeight);
        m_box[i] = new DUText(&bar);
        m_box[i]->setObjectName(QStringLiteral("txtInput_%1").arg(i));
        WindowParts::Place(m_box[i], lefts[i], kBoxTop, boxWidth, kBoxHeight);
        MakeLookupBox(*m_box[i]);
        connect(m_box[i], &DUText::KeyDown, this, [this, i](int& keyCode, int&) { enterKey(i, keyCode); });
    }
    // After MakeLookupBox's own reset of the site box's key: the client goes with the site.
    connect(m_box[0], &DUText::Change, this, &SiteClientLookup::siteChanged);
    m_box[1]->setEnabled(false);
}

void SiteClientLookup::clear()
{
    m_box[0]->setText(QString());
    m_box[1]->setText(QString());
    // The keys are written even though emptying a text resets them, because a text that was
    // already empty does not change.
    m_box[0]->setTag(QStringLiteral("1"));
    m_box[1]->setTag(QStringLiteral("1"));
    m_box[1]->setEnabled(false);
}

qint64 SiteClientLookup::siteCode() const
{
    return codeOf(m_box[0]);
}

qint64 SiteClientLookup::clientCode() const
{
    return codeOf(m_box[1]);
}

QString SiteClientLookup::siteName() const
{
    return m_box[0]->Text();
}

QString SiteClientLookup::clientName() const
{
    return m_box[1]->Text();
}

void SiteClientLookup::siteChanged()
{
    m_box[1]->setText(QString());
    m_box[1]->setTag(QStringLiteral("1"));
    m_box[1]->setEnabled(false);
}

void SiteClientLookup::enterKey(int index, int& keyCode)
{
    if (keyCode != vbKeyReturn)
        return;
    const QString text = m_box[index]->Text();
    // The client search needs the site's key, read from the site box's Tag at the moment of the
    // key press.
    if (index == 0)
        MasterLookup::LookupSite(m_window, text);
    else
        MasterLookup::LookupClient(m_window, text, siteCode());
}

void SiteClientLookup::InputData(QWidget* frmTemp, qint64 nCode, const QString& sName)
{
    static const CallerNames siteSearch{QStringLiteral("FrmSite_Search")};
    static const CallerNames clientSearch{QStringLiteral("FrmClient_Search")};
    if (siteSearch.contains(frmTemp)) {
        m_box[0]->setText(sName);
        m_box[0]->setTag(QString::number(nCode));
        // Also when the same site is chosen again and its text did not change.
        m_box[1]->setText(QString());
        m_box[1]->setTag(QStringLiteral("1"));
        // Enabling comes after the site's name is written, since that write can run siteChanged,
        // which disables this box.
        m_box[1]->setEnabled(true);
    } else if (clientSearch.contains(frmTemp)) {
        m_box[1]->setText(sName);
        m_box[1]->setTag(QString::number(nCode));
    }
}

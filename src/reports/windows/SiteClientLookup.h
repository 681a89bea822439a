#pragma once
#include <QObject>
#include <QString>

class DUText;
class QLabel;
class QWidget;

/// The site and client lookup boxes of a report's filters: txtInput_0, the site box, and txtInput_1, the
/// client box, DUText boxes labelled before them in one of the report's bars (reports 1 and 2).
///
/// A box shows the chosen record's name and holds its key as decimal text in its Tag; "1" or an empty Tag
/// means nothing is chosen. Enter in a box looks the text up (masters/windows/MasterLookup.h): one match
/// is taken at once, several open the search window, none shows "검색된 현장이 존재하지 않습니다." or
/// "검색된 거래처가 존재하지 않습니다."; the client search offers only the clients assigned to the
/// chosen site. Any change of the site box's text undoes both choices and clears and disables the client
/// box, so the client shown was always chosen for the site shown; a change of the client box's text undoes
/// the client. After loading both boxes are empty and the client box is disabled (clear()).
class SiteClientLookup : public QObject {
    Q_OBJECT
public:
    /// Places the boxes in bar at the given lefts (twips), each boxWidth wide, with their labels before
    /// them; the window is the entry window the search windows answer.
    SiteClientLookup(QWidget& window, QWidget& bar, const QString& siteLabel, const QString& clientLabel, int siteLeft,
                     int clientLeft, int boxWidth);

    /// Both boxes emptied, nothing chosen, the client box disabled.
    void clear();

    /// The chosen keys: the numeric value of each box's Tag, 0 when it does not read as a number.
    qint64 siteCode() const;
    qint64 clientCode() const;
    QString siteName() const;
    QString clientName() const;

    /// Takes a record chosen in FrmSite_Search (the site, then an empty, enabled client box) or in
    /// FrmClient_Search (the client); a call from any other window or without one changes nothing. The
    /// name is written before the key, since writing the name undoes the choice.
    void InputData(QWidget* frmTemp, qint64 nCode, const QString& sName);

    DUText* siteBox() const { return m_box[0]; }
    DUText* clientBox() const { return m_box[1]; }

private:
    void enterKey(int index, int& keyCode);
    void siteChanged();

    QWidget& m_window;
    DUText* m_box[2] = {};
    QLabel* m_label[2] = {};
};

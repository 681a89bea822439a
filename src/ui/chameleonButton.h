#pragma once
#include <QPushButton>
#include <QString>

/// The system's command button: a push button with its own back and text colours (&H00BBGGRR) and a
/// mouse pointer chosen by number, as the windows' designs give them.
class chameleonButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(uint BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(uint ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(int MousePointer READ MousePointer WRITE setMousePointer)
public:
    /// Mouse-pointer numbers the windows use.
    enum MousePointerKind : int {
        kPointerDefault = 0,  ///< the pointer of the window underneath (no own cursor)
        kPointerArrow = 1,
        kPointerCross = 2,
        kPointerIBeam = 3,
        kPointerHourglass = 11,
        kPointerCustom = 99,  ///< the design's own pointer: a pointing hand
    };

    explicit chameleonButton(const QString& caption = {}, QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }

    /// Back colour, &H00BBGGRR; the default is the platform's button colour (no own colour).
    quint32 BackColor() const { return m_backColor; }
    void setBackColor(quint32 bgr);
    /// Text colour, &H00BBGGRR.
    quint32 ForeColor() const { return m_foreColor; }
    void setForeColor(quint32 bgr);
    /// True once a back colour was given.
    bool hasOwnBackColor() const { return m_ownBackColor; }

    /// The mouse-pointer number; 0 takes away the button's own cursor. Unknown numbers act as 0.
    int MousePointer() const { return m_mousePointer; }
    void setMousePointer(int pointer);

private:
    void applyColours();

    quint32 m_backColor = 0;
    quint32 m_foreColor = 0;
    bool m_ownBackColor = false;
    bool m_ownForeColor = false;
    int m_mousePointer = kPointerDefault;
};

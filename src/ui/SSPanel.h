#pragma once
#include <QFrame>
#include <QString>

/// The 3-D label panel of the windows: a raised frame filled with its back colour, showing a caption in
/// its fore colour. It also serves as a container: fields, button rows and grids stand in panels.
///
/// Colours are written as stored, &H00BBGGRR (see colorFromBgr). The back colour a window gives a panel
/// when it builds it is its design colour; the window styling (SetFormStyle) reads it to choose the
/// house colours. A caption that begins with "*" marks the label of a required field.
class SSPanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(uint BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(uint ForeColor READ ForeColor WRITE setForeColor)
public:
    /// How the caption is drawn.
    enum class TextEffect {
        Flat,    ///< plain text
        Raised,  ///< text lifted off the panel by a light shadow (the title look of the user panel)
    };

    /// A panel with the given caption and the system's default panel colours (grey, black text).
    explicit SSPanel(const QString& caption = {}, QWidget* parent = nullptr);

    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);

    /// Back colour, &H00BBGGRR.
    quint32 BackColor() const { return m_backColor; }
    void setBackColor(quint32 bgr);
    /// Text colour, &H00BBGGRR.
    quint32 ForeColor() const { return m_foreColor; }
    void setForeColor(quint32 bgr);

    /// Position of the caption inside the panel (default: left, vertically centred).
    Qt::Alignment Alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);

    TextEffect textEffect() const { return m_textEffect; }
    void setTextEffect(TextEffect effect);

    /// The colours of a panel that was given none: light grey, black text.
    static constexpr quint32 kDefaultBackColor = 0xC0C0C0;
    static constexpr quint32 kDefaultForeColor = 0x000000;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColours();

    QString m_caption;
    quint32 m_backColor = kDefaultBackColor;
    quint32 m_foreColor = kDefaultForeColor;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    TextEffect m_textEffect = TextEffect::Flat;
};

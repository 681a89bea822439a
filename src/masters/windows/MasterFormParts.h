#pragma once
#include <QString>

class DUText;
class QPlainTextEdit;
class QWidget;
class chameleonButton;

/// The parts the client and site edit windows are laid out with, at the twip positions of their
/// designs.
namespace MasterFormParts {

/// The outer size of a dialog whose inner (client) size is given (twips): the designs give the inner
/// size, the window parts take the outer one.
int outerWidth(int innerWidth);
int outerHeight(int innerHeight);

/// A text box of the window's txtData array, named "txtData_<index>".
DUText* textBox(QWidget* window, int index);
/// The note box txtBigo: plain multi-line text with a vertical scroll bar; Tab leaves it.
QPlainTextEdit* noteBox(QWidget* window);
/// The zip-code button btnCharge beside the zip box: a picture button without caption.
chameleonButton* zipButton(QWidget* window);

/// The business-number box being left: a number that fails its rule keeps the focus, an accepted one
/// is shown in its written form.
void leaveBizNoBox(DUText* box);

/// Places fields behind their label panels ("pnlLabel_<n>", numbered in the order made).
class Fields {
public:
    /// Label and field height (twips).
    static constexpr int kHeight = 330;
    static constexpr int kLabelWidth = 1515;

    /// A label panel at labelLeft and the field at fieldLeft, both at top within the panel; the
    /// field is width wide and height high, the label labelHeight high.
    void field(QWidget* panel, int labelLeft, int top, const QString& caption, QWidget* widget, int fieldLeft, int width,
               int height = kHeight, int labelHeight = kHeight);
    /// A label panel alone.
    void label(QWidget* panel, int left, int top, const QString& caption, int height = kHeight);

private:
    int m_count = 0;
};

}  // namespace MasterFormParts

/*
 * Puts up the modal window of a wait and turns the user's cancel into a call on the WaitControl it
 * was given. Button, Esc and close box all end in reject(), which tells the control and leaves the
 * window standing. The guard built last in the constructor judges the keys meanwhile.
 */
#include "ui/WaitWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/AppState.h"
#include "ui/FormStyle.h"
#include "ui/InputClock.h"
#include "ui/ServedWait.h"
#include "ui/TypedAheadGuard.h"

WaitWindow::WaitWindow(const QString& text, WaitControl& control, QWidget* parent) : QDialog(parent), m_control(control)
{
    setObjectName(QStringLiteral("frmWait"));
    setWindowTitle(g_sAppTitle);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("lblWait"));
    auto* cancel = new QPushButton(QStringLiteral("취소"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(cancel, &QPushButton::clicked, this, &WaitWindow::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(buttons);
    SetFormStyle(this);
    cancel->setFocus(Qt::OtherFocusReason);
    // Its Esc cancels: one typed on blind does not.
    m_guard = std::make_unique<TypedAheadGuard>(*this, InputClock::program(), TypedAheadGuard::Kind::Question,
                                                TypedAheadGuard::Takes::KeysOnceSeen, TypedAheadGuard::Escape::Answers);
}

// Defined here, where TypedAheadGuard is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
WaitWindow::~WaitWindow() = default;

// Doesn't call QDialog::reject(), so the window neither hides nor finishes here.
void WaitWindow::reject()
{
    m_control.cancel();
}

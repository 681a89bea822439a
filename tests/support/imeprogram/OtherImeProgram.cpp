// Another program on the X screen of the real input method's cases that types through the same input
// method (ibus): a text box in a corner of the screen. It writes its window's number on its output
// once shown, and "focused" each time its box takes the focus (and with it the input method's focus).
#include <QApplication>
#include <QLineEdit>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLineEdit box;
    box.setWindowTitle(QStringLiteral("another program"));
    class FocusNotes final : public QObject {
    public:
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::FocusIn) {
                std::printf("focused\n");
                std::fflush(stdout);
            }
            return false;
        }
    } notes;
    box.installEventFilter(&notes);
    box.setGeometry(20, 900, 200, 40);
    box.show();
    std::printf("%llu\n", static_cast<unsigned long long>(box.winId()));
    std::fflush(stdout);
    return app.exec();
}

// The yardstick of the start-up benchmark: a Qt window showing one label and
// nothing else, built with the same compiler and flags as the program.
#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Bare Qt window"));
    label.setWindowTitle(QStringLiteral("Bare"));
    label.resize(400, 200);
    label.show();
    return QApplication::exec();
}

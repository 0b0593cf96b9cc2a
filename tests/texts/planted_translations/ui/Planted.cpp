// A planted tree for the translation-file check: one text of each fault.
#include <QCoreApplication>

QString finished() { return QCoreApplication::translate("Planted", "已翻译 %1"); }
QString unfinished() { return QCoreApplication::translate("Planted", "未完成"); }
QString placeholderLost() { return QCoreApplication::translate("Planted", "丢了 %1"); }
QString leftInChinese() { return QCoreApplication::translate("Planted", "还是中文"); }
QString englishSource() { return QCoreApplication::translate("Planted", "usage %1"); }
QString addedSinceTheUpdate() { return QCoreApplication::translate("Planted", "后来加的"); }

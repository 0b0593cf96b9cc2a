// A planted tree for check_translated.py: only the first literal below is a fault.
void planted() {
    label->setText(QStringLiteral("未翻译"));
    label->setText(tr("已翻译"));
    label->setText(QCoreApplication::translate("Planted", "已翻译 %1").arg(name));
    log().i(QStringLiteral("日志行: ") + name, source);  // log lines keep their language
    const char* const kept = QT_TRANSLATE_NOOP("Planted", "常量");
    const QString allowed = QStringLiteral("允许的");  // named in the allow-list
    const QChar separator = u'、';
    // 注释里的 "中文" is no literal
}

#pragma once
// Each literal here is translated: the check must not report this file.
inline const char* const plantedText = QT_TRANSLATE_NOOP("Planted", "头文件");

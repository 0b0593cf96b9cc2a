#pragma once

class QLabel;
class QString;

namespace qm {

// A label that shows a value under a caption (a path under "当前目录", "SHA1"
// under "算法"): assistive technology gets the caption as its name and the
// shown text as its value, so neither hides the other.
void markCaptionedValue(QLabel* value, const QString& caption);

}  // namespace qm

#pragma once

#include <QSize>

class QWidget;

namespace qm {

// A page's panel at its right edge (a child of the page outside its layout):
// beside the content while the page is at least besideWidth wide, over the
// content when narrower, so nothing is pushed past the window's edge. The
// panel keeps its own width, cut to the page. Returns the width left to the
// content.
int placeSidePanel(QWidget* page, QWidget* panel, int besideWidth);

// The page's minimum size without the room its layout keeps for the panel:
// narrower, the panel covers the content instead.
QSize minimumSizeBesidePanel(const QWidget* page, QSize layoutMinimum);

}  // namespace qm

// The tool bar's 16 x 16 pictures, drawn at run time so the program carries no image files.
#pragma once

#include <QPixmap>

// Picture by its image-list index: 0 settings, 2 save constants, 8 add file, 10 erase all, 12 refresh,
// 14 flash, 16 cancel the running job; the other indexes are unused and give an empty picture.
QPixmap ToolBarPicture(int index);

// Precompiled header of the test build: the standard library and the Qt headers that nearly every
// source of a layer reads anyway, parsed once per target instead of once per source file. Only
// third-party headers belong here: our own headers change too often to be worth it, and a source
// still includes what it uses (the Release build has no precompiled header and checks that).
// The Qt parts follow the modules the target links (Qt defines QT_<MODULE>_LIB for each).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#if defined(QT_CORE_LIB)
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#endif

#if defined(QT_GUI_LIB)
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#endif

#if defined(QT_WIDGETS_LIB)
#include <QApplication>
#include <QWidget>
#endif

// Opening the grid's cell editor in tests: the column made current, the editor shown over it
// and waited for until it is on screen with the focus.
#pragma once

#include "EditTestSupport.h"
#include "grid/datagrid/VAZideRu.h"

#include <gtest/gtest.h>

inline TDBGridInplaceEdit* OpenCellEditor(TCustomVAZideRu* grid, int column) {
  grid->SetSelectedIndex(column);
  grid->SetEditorMode(true);
  auto* e = dynamic_cast<TDBGridInplaceEdit*>(grid->InplaceEditor());
  EXPECT_TRUE(e && SpinUntil([e] { return e->HandleAllocated() && e->Widget()->isVisible(); }));
  EXPECT_TRUE(e && SpinUntil([e] { return e->Focused(); }));
  return e;
}

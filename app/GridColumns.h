// Finding a grid's column by the field it shows: the program's code never relies on a column's
// position in the form resource, which changes whenever a column is added or moved.
#pragma once

class TColumnEh;
class TVAZideRu;

// The column of the grid that shows the field (field names compare case-insensitively); raises
// EComponentError naming grid and field when the form resource has none.
TColumnEh* ColumnOfField(TVAZideRu* grid, const char* fieldName);

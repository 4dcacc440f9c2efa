// Value comparison of the component library: key equality and the database ordering that
// indexes, lookups and sorted value lists rely on.
#include "grid/base/ToolCtrlsEh.h"
#include "grid/base/ToolCtrlsEhInterfaces.h"
#include "ui/Forms.h"
#include "ui/KeyMap.h"
#include "ui/StdCtrls.h"
#include "ui/WinApi.h"

#include <QMetaObject>
#include <gtest/gtest.h>

namespace {

// Arr builds a variant array with bounds low to low+n-1, so an empty list gives high = low-1.
// Arr({1,2},1) spans 1..2, which VarEquals treats as unequal to the same elements on 0..1.
Variant Arr(std::initializer_list<Variant> values, int low = 0) {
  Variant a = VarArrayCreate({low, low + static_cast<int>(values.size()) - 1}, varVariant);
  int i = low;
  for (const Variant& v : values)
    a.PutElement(i++, v);
  return a;
}

struct TEqualsCase {
  const char* Name;
  Variant A;
  Variant B;
  bool Expected;
};

// Null equals only Null and Unassigned equals only Unassigned, neither equal to 0. 5 equals 5.0.
// Strings compare case-sensitively. Arrays are equal only with the same bounds and elements, and
// never equal a scalar. Text that cannot become a number compares unequal instead of raising.
TEST(ToolCtrlsValues, VarEqualsTable) {
  const TEqualsCase cases[] = {
      {"null-null", Null(), Null(), true},
      {"empty-empty", Unassigned(), Unassigned(), true},
      {"empty-zero", Unassigned(), Variant(0), false},
      {"zero-empty", Variant(0), Unassigned(), false},
      {"null-zero", Null(), Variant(0), false},
      {"ints", Variant(5), Variant(5), true},
      {"int-double", Variant(5), Variant(5.0), true},
      {"strings", Variant("abc"), Variant("abc"), true},
      {"strings-case", Variant("abc"), Variant("ABC"), false},
      {"cyrillic", Variant(QStringLiteral("Ключ")), Variant(QStringLiteral("Ключ")), true},
      {"arrays-equal", Arr({1, 2}), Arr({1, 2}), true},
      {"arrays-differ", Arr({1, 2}), Arr({1, 3}), false},
      {"arrays-bounds", Arr({1, 2}, 0), Arr({1, 2}, 1), false},
      {"array-scalar", Arr({1}), Variant(1), false},
      {"scalar-array", Variant(1), Arr({1}), false},
      {"text-number-unconvertible", Variant("x"), Variant(1), false},
  };
  for (const TEqualsCase& c : cases)
    EXPECT_EQ(VarEquals(c.A, c.B), c.Expected) << c.Name;
}

// Two arrays with bounds 0..-1 hold no elements and still compare unequal.
TEST(ToolCtrlsValues, VarEqualsOfEmptyRangeArraysIsFalse) {
  const Variant a = VarArrayCreate({0, -1}, varVariant);
  const Variant b = VarArrayCreate({0, -1}, varVariant);
  EXPECT_FALSE(VarEquals(a, b));
}

struct TCompareCase {
  const char* Name;
  Variant A;
  Variant B;
  int Expected;
};

// The table gives 0 for equal, 1 when A orders first, 2 when B does, and 3 when the pair cannot be
// ordered. Unassigned against a value either way, an array against a scalar, and two empty arrays
// all give 3. Null orders before 5. In {1,Null} against {1,3}, the second element decides with
// Null first, giving 1.
TEST(ToolCtrlsValues, DBVarCompareValueTable) {
  const TCompareCase cases[] = {
      {"null-5", Null(), Variant(5), 1},
      {"5-null", Variant(5), Null(), 2},
      {"null-null", Null(), Null(), 0},
      {"empty-5", Unassigned(), Variant(5), 3},
      {"5-empty", Variant(5), Unassigned(), 3},
      {"empty-empty", Unassigned(), Unassigned(), 0},
      {"1-2", Variant(1), Variant(2), 1},
      {"2-1", Variant(2), Variant(1), 2},
      {"strings-equal", Variant("abc"), Variant("abc"), 0},
      {"strings-order", Variant("abc"), Variant("abd"), 1},
      {"cyrillic-order", Variant(QStringLiteral("Б")), Variant(QStringLiteral("А")), 2},
      {"arrays-second-decides", Arr({1, Null()}), Arr({1, 3}), 1},
      {"arrays-equal", Arr({1, 2}), Arr({1, 2}), 0},
      {"array-scalar", Arr({1}), Variant(1), 3},
      {"empty-arrays", VarArrayCreate({0, -1}, varVariant), VarArrayCreate({0, -1}, varVariant), 3},
  };
  for (const TCompareCase& c : cases)
    EXPECT_EQ(DBVarCompareValue(c.A, c.B), c.Expected) << c.Name;
}

// Unlike VarEquals' unconvertible case, a failed conversion here reaches the caller as an
// exception.
TEST(ToolCtrlsValues, DBVarCompareValuePassesComparisonFailuresOn) {
  EXPECT_ANY_THROW(DBVarCompareValue(Variant("not a number"), Variant(5)));
}

// AutoInc and Largeint count as non-numeric, and a type value of 63 gives false rather than an
// error.
TEST(ToolCtrlsValues, NumericFieldTypes) {
  const TFieldType numeric[] = {ftSmallint, ftInteger, ftWord, ftFloat, ftCurrency, ftBCD, ftFMTBcd};
  const TFieldType other[] = {ftAutoInc, ftLargeint, ftString, ftBoolean, ftDate, ftUnknown};
  for (TFieldType t : numeric)
    EXPECT_TRUE(IsFieldTypeNumeric(t)) << int(t);
  for (TFieldType t : other)
    EXPECT_FALSE(IsFieldTypeNumeric(t)) << int(t);
  EXPECT_FALSE(IsFieldTypeNumeric(static_cast<TFieldType>(63)));
}

// ---- input helpers ----

TEST(ToolCtrlsInput, ShiftStateOfTheModifiersHeld) {
  // NoteInputModifiers records Qt modifier flags, and GetShiftState reports them as the matching
  // ssShift, ssAlt and ssCtrl set.
  struct TCase {
    unsigned Modifiers;
    TShiftState Expected;
  } cases[] = {
      {0, TShiftState()},
      {Qt::ShiftModifier, TShiftState{ssShift}},
      {Qt::AltModifier | Qt::ControlModifier, TShiftState{ssAlt, ssCtrl}},
      {Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier, TShiftState{ssShift, ssAlt, ssCtrl}},
  };
  for (const TCase& c : cases) {
    NoteInputModifiers(c.Modifiers, 0);
    EXPECT_EQ(GetShiftState(), c.Expected) << c.Modifiers;
  }
  // The modifier state outlives the test, so it is cleared to none before leaving.
  NoteInputModifiers(0, 0);
}

// Reaching the time and both distance limits exactly still counts as a double click, as in the
// second case at (10+dx,10-dy) after t. One more millisecond or pixel on either axis does not.
TEST(ToolCtrlsInput, DoubleClickLimitsAreInclusive) {
  const int t = int(GetDoubleClickTime());
  const int dx = GetSystemMetrics(SM_CXDOUBLECLK), dy = GetSystemMetrics(SM_CYDOUBLECLK);
  struct TCase {
    TPoint P2;
    int Elapsed;
    bool Expected;
  } cases[] = {
      {TPoint(10, 10), 0, true},
      {TPoint(10 + dx, 10 - dy), t, true},  // both limits reached
      {TPoint(10, 10), t + 1, false},
      {TPoint(10 - dx - 1, 10), 0, false},
      {TPoint(10, 10 + dy + 1), 0, false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(IsDoubleClickMessage(TPoint(10, 10), c.P2, c.Elapsed), c.Expected)
        << c.P2.X << "," << c.P2.Y << " after " << c.Elapsed;
}

/// Notes the messages it receives in a shared log under its name.
template <class Base>
class TLogged : public Base {
public:
  // FLog is held by reference, so the log must outlive every control that writes to it.
  TLogged(TComponent* aOwner, const char* name, std::vector<std::string>& log) : Base(aOwner), FName(name), FLog(log) {}
  void Dispatch(TMessage& message) override {
    // Only WM_USER+7 is logged, so other messages do not enter the log. Logging before
    // Base::Dispatch records the visit order.
    if (message.Msg == WM_USER + 7) FLog.push_back(FName);
    Base::Dispatch(message);
  }

private:
  std::string FName;
  std::vector<std::string>& FLog;
};

// The broadcast walks the owner tree depth first in creation order and delivers to components of
// the given class or a subclass. Components that don't match, such as the plain TComponent and the
// TLabel, are skipped while what they own is still visited. With TControl as the class, the label
// is reached too, between b1 and l1.
TEST(ToolCtrlsInput, BroadcastReachesControlsOfTheClassDepthFirst) {
  InitializeForms();
  std::vector<std::string> log;
  TComponent root(nullptr);
  new TLogged<TCustomControl>(&root, "a", log);
  auto* plain = new TComponent(&root);
  auto* b = new TLogged<TCustomControl>(plain, "b", log);
  new TLogged<TCustomControl>(b, "b1", log);
  auto* label = new TLogged<TLabel>(plain, "label", log);  // not of the class: skipped...
  new TLogged<TCustomControl>(label, "l1", log);             // ...but what it owns is visited
  new TLogged<TCustomControl>(&root, "c", log);
  BroadcastPerformMessageFor(&root, &TCustomControl::staticMetaObject, WM_USER + 7, 0, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "b1", "l1", "c"}));
  log.clear();
  BroadcastPerformMessageFor(&root, &TControl::staticMetaObject, WM_USER + 7, 0, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "b1", "label", "l1", "c"}));
}

}  // namespace

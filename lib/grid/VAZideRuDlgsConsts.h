// The texts of the grid's find dialog and simple-filter dialog: captions, labels and the fixed
// entries of their lists. The operator names of the simple filter are string-table texts
// (LibConstsEh.h).
#pragma once

namespace VAZideRuDlgsConsts {

inline constexpr const char* SFindDialogCaption = "Поиск";
inline constexpr const char* SFindTextLabel = "&Образец:";
inline constexpr const char* SFindInLabel = "&Поиск в:";
inline constexpr const char* SMatchingLabel = "&Совпадение:";
inline constexpr const char* SDirectionLabel = "Прос&мотр:";
inline constexpr const char* STreeRangeLabel = "Искать в дереве:";
inline constexpr const char* SAllColumns = "<All>";
// In the order of TLocateTextMatchingEh: any part, whole field, from the beginning.
inline constexpr const char* SMatchingItems[] = {"С любой части поля", "Поля целиком", "С начала поля"};
// Up, down, all: the order the find dialog reads them in.
inline constexpr const char* SDirectionItems[] = {"Вверх", "Вниз", "Все"};
// In the order of TLocateTextTreeFindRangeEh.
inline constexpr const char* STreeRangeItems[] = {"Во всех ветвях", "В раскрытых ветвях", "В текущем уровне",
                                                  "В текущей ветке"};
inline constexpr const char* SCharCaseCheck = "С учетом ре&гистра";
inline constexpr const char* SUseFormatCheck = "С у&четом формата";
inline constexpr const char* SFindNextButton = "На&йти далее";
inline constexpr const char* SCloseButton = "Закрыть";

inline constexpr const char* SSimpleFilterCaption = "Пользовательский фильтр";
inline constexpr const char* SSimpleFilterPrompt = "Показывать только те записи, значения которых:";
inline constexpr const char* SAndRadio = "&И";
inline constexpr const char* SOrRadio = "И&ли";
inline constexpr const char* SOneCharHint = "Знак '_' обозначает один любой знак";
inline constexpr const char* SAnyCharsHint = "Знак '%' обозначает последовательность любых знаков";
inline constexpr const char* SOkButton = "OK";
inline constexpr const char* SCancelButton = "Отмена";

}  // namespace VAZideRuDlgsConsts

// The settings window's user and terminal texts against the station simulator: the memo lines
// as the station's FLASH holds them after a write, the terminal text read back as lines of 20
// characters, and the two templates built from the station's identity.
#include "SettingsLinkSupport.h"
#include "system/Codec1251.h"
#include "system/DateTime.h"
#include "ui/Dialogs.h"
#include "ui/StdCtrls.h"

namespace {

constexpr uint32_t kTerminal = 0x74C0;
constexpr uint32_t kUser = 0x7800;

String U(const char* text) { return String::fromUtf8(text); }

QStringList Lines(TMemo* memo) {
  QStringList lines;
  for (int i = 0; i < memo->GetLines()->GetCount(); ++i)
    lines << memo->GetLines()->Get(i);
  return lines;
}

void SetLines(TMemo* memo, const QStringList& lines) {
  memo->GetLines()->Clear();
  for (const String& line : lines)
    memo->GetLines()->Add(line);
}

// The text as the station holds it: code page 1251, zero-filled to size bytes.
Bytes Stored(const String& text, size_t size) {
  const QByteArray encoded = StringToCp1251(text);
  Bytes b(encoded.begin(), encoded.end());
  b.resize(size, 0);
  return b;
}

class FlashTextTest : public TSettingsLinkFixture {
protected:
  void SetUp() override {
    TSettingsLinkFixture::SetUp();
    FFlashForm = FWindows->Flash.get();
  }
  void EditInfo(const std::function<void(TMemTableEh*)>& change) {
    FFlashForm->mtInf->Edit();
    change(FFlashForm->mtInf);
    FFlashForm->mtInf->Post();
  }
  TDialogAnswerQueue FDialogs;
  TFFlash* FFlashForm = nullptr;
};

TEST_F(FlashTextTest, UserTextIsTheMemoLinesJoinedWithoutSeparators) {
  SetLines(FFlashForm->mInfP, {U("Информация          "), U("о станции"), U("Участок 7")});
  FFlashForm->BitBtn28Click();
  EXPECT_EQ(FlashBytes(kUser, 2048), Stored(U("Информация          о станцииУчасток 7"), 2048));
  EXPECT_EQ(FFlashForm->PanelText(4), U("Запись инф. пользователя окончена!"));
  // Shorter text over a longer one: nothing of the old text is left after it.
  SetLines(FFlashForm->mInfP, {U("Кратко")});
  FFlashForm->BitBtn28Click();
  EXPECT_EQ(FlashBytes(kUser, 2048), Stored(U("Кратко"), 2048));
}

TEST_F(FlashTextTest, TerminalTextIsWrittenAndReadBackAsLinesOfTwenty) {
  // 45 characters in lines of other lengths: the station keeps the text, the memo shows it again
  // cut into lines of 20, 20 and 5.
  const String text = U("СКЗ типа ВЕРНОК:    ВРНК-1,2-48-У1      Зав.№");
  ASSERT_EQ(text.size(), 45);
  SetLines(FFlashForm->mInfT, {text.left(7), text.mid(7, 30), text.mid(37)});
  FFlashForm->BitBtn30Click();
  EXPECT_EQ(FlashBytes(kTerminal, 192), Stored(text, 192));
  EXPECT_EQ(Lines(FFlashForm->mInfT), QStringList({text.left(20), text.mid(20, 20), text.mid(40)}));
  EXPECT_EQ(FFlashForm->PanelText(4), U("Запись и чтение инф. терминала окончены!"));
}

TEST_F(FlashTextTest, TerminalTextBeyondItsBlockKeepsItsFirst160Characters) {
  QStringList lines;
  for (int i = 0; i < 9; ++i)
    lines << QString(20, QChar(static_cast<char16_t>(0x0410 + i)));
  SetLines(FFlashForm->mInfT, lines);
  FFlashForm->BitBtn30Click();
  const Bytes stored = FlashBytes(kTerminal, 192);
  EXPECT_EQ(stored, Stored(lines.mid(0, 8).join(String()), 192));
  EXPECT_EQ(Lines(FFlashForm->mInfT), lines.mid(0, 8));
}

TEST_F(FlashTextTest, TerminalTemplateShowsTheStationInLinesOfTwenty) {
  struct TCase {
    const char* Type;
    const char* First;
  };
  // The fourth letter tells a drainage station from a cathodic one.
  const std::vector<TCase> cases = {{"ВРНД-1,2-48-У1", "СУДЗ типа ВЕРНОК:   "},
                                    {"ВРНК-1,2-48-У1", "СКЗ типа ВЕРНОК:    "},
                                    {"ВРН", "СКЗ типа ВЕРНОК:    "},
                                    {"ВРНД-3,0-96-У1 и еще двадцать", "СУДЗ типа ВЕРНОК:   "}};
  for (const TCase& c : cases) {
    EditInfo([&](TMemTableEh* t) {
      t->FieldByName(QStringLiteral("F1"))->SetAsString(U(c.Type));
      t->FieldByName(QStringLiteral("Z1"))->SetAsInteger(1234567);
      t->FieldByName(QStringLiteral("S1"))->SetEditText(U("12.03.2014"));
      t->FieldByName(QStringLiteral("IP1"))->SetAsString(U("IP34"));
    });
    FFlashForm->BitBtn31Click();
    const QStringList lines = Lines(FFlashForm->mInfT);
    ASSERT_EQ(lines.size(), 7) << c.Type;
    for (const String& line : lines)
      EXPECT_EQ(line.size(), 20) << line.toStdString();
    EXPECT_EQ(lines[0], U(c.First)) << c.Type;
    EXPECT_EQ(lines[1], U(c.Type).left(20).leftJustified(20, QLatin1Char(' ')));
    EXPECT_EQ(lines[2], U("Зав. № 1234567      "));
    EXPECT_EQ(lines[3], U("Дата изг. 12.03.2014"));
    EXPECT_EQ(lines[4], U("Тип корпуса: IP34   "));
  }
}

TEST_F(FlashTextTest, TerminalTemplateWithEmptyValuesKeepsEachLineInItsPlace) {
  EditInfo([](TMemTableEh* t) {
    for (const char* f : {"F1", "Z1", "S1", "IP1"})
      t->FieldByName(QString::fromLatin1(f))->Clear();
  });
  FFlashForm->BitBtn31Click();
  const QStringList lines = Lines(FFlashForm->mInfT);
  ASSERT_EQ(lines.size(), 7);
  EXPECT_EQ(lines[1], QString(20, QLatin1Char(' ')));
  EXPECT_EQ(lines[2], U("Зав. №              "));
  EXPECT_EQ(lines[3], U("Дата изг.           "));
  EXPECT_EQ(lines[4], U("Тип корпуса:        "));
}

TEST_F(FlashTextTest, UserTemplateNamesTheMakerAndTheDates) {
  EditInfo([](TMemTableEh* t) { t->FieldByName(QStringLiteral("S1"))->SetEditText(U("05.11.2023")); });
  SetLines(FFlashForm->mInfP, {U("старый текст")});
  FFlashForm->BitBtn32Click();
  EXPECT_EQ(Lines(FFlashForm->mInfP), QStringList({U("Информация          "), U("       пользователя:"), U("Производитель:      "),
                                          U("        ООО НПП ВЕЛК"), U("Дата изг. 05.11.2023"),
                                          U("Дата программирова- "), U("ния: ") + DateToStr(Date())}));
}

}  // namespace

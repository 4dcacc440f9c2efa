// The settings window's write buttons of the working blocks: each writes its block and reads it
// back, and the write of every working block with the user text ("Записать  FLASH").
#include "app/settings/mflash.h"

#include "app/AppConsts.h"
#include "app/MainServices.h"
#include "app/settings/ServiceForms.h"
#include "app/settings/SettingsConsts.h"
#include "app/settings/SettingsValues.h"
#include "ui/Dialogs.h"

#include <functional>

void TFFlash::BitBtn1Click(TObject*) {
  WriteButton([this] { return WriteKorIzm(0); }, [this] { return ReadKorIzm(0); }, SReadKorIzmDone, SWriteKorIzmDone,
              SBlockKorIzm);
}

void TFFlash::BitBtn2Click(TObject*) {
  WriteButton([this] { return WriteParReg(0); }, [this] { return ReadParReg(0); }, SReadParRegDone, SWriteParRegDone,
              SBlockParReg);
}

// The temperature sensors and the protections share one block; their buttons differ only in
// the texts.
void TFFlash::BitBtn3Click(TObject*) {
  WriteButton([this] { return WriteParZT(0); }, [this] { return ReadParZT(0); }, SReadParZTDone, SWriteParTDone,
              SBlockParT);
}

void TFFlash::BitBtn4Click(TObject*) {
  WriteButton([this] { return WriteParZT(0); }, [this] { return ReadParZT(0); }, SReadParZTDone, SWriteParZDone,
              SBlockParZ);
}

void TFFlash::BitBtn5Click(TObject*) {
  WriteButton([this] { return WritePrr(0); }, [this] { return ReadPrr(0); }, SReadPrrDone, SWritePrrDone, SBlockPrr);
}

void TFFlash::BitBtn6Click(TObject*) {
  WriteButton([this] { return WriteRegS(0); }, [this] { return ReadRegS(); }, SReadRegSDone, SWriteRegSDone,
              SBlockRegS);
}

void TFFlash::BitBtn7Click(TObject*) {
  WriteButton([this] { return WriteCEE(0); }, [this] { return ReadCEE(); }, SReadCEEDone, SWriteCEEDone, SBlockCEE);
}

std::vector<TFFlash::TWriteStep> TFFlash::WorkingBlockSteps() {
  return {
      {[this] { return WriteKorIzm(0); }, [this] { return ReadKorIzm(0); }, SBlockKorIzm},
      {[this] { return WriteParZT(0); }, [this] { return ReadParZT(0); }, SBlockParZT},
      {[this] { return WriteParReg(0); }, [this] { return ReadParReg(0); }, SBlockParReg},
      {[this] { return WritePrr(0); }, [this] { return ReadPrr(0); }, SBlockPrr},
      {[this] { return WriteCEE(0); }, [this] { return ReadCEE(); }, SBlockCEE},
      {[this] { return WriteRegS(0); }, [this] { return ReadRegS(); }, SBlockRegS},
  };
}

void TFFlash::BitBtn8Click(TObject*) {
  if (!StationAccess().MayWrite(TWriteScope::WorkingSettings))
    return;
  QStringList failed;
  {
    THourglass hourglass;
    // A failure does not stop the sequence: every block gets its chance.
    for (const TWriteStep& step : WorkingBlockSteps()) {
      const int result = step.Write();
      ReportWrite(result);
      if (result == kBlockDone)
        continue;
      failed << step.Block;
      // The working blocks are not read back after this write, except one that was left erased
      // or half written: reading it marks it damaged in BadBlockMask for the restore.
      if (result == kBlockEraseFailed || result == kBlockWriteFailed)
        step.ReadBack();
    }
    const int user = WriteUserText();
    if (user == kBlockDone)
      SetPanel(4, SWriteUserTextDone);
    else
      failed << SBlockUserText;
  }
  if (failed.isEmpty()) {
    ShowBox(SWriteAllDone, SCapMessage, MB_OK);
    return;
  }
  SetPanel(4, SWriteAllFailed.arg(failed.join(QStringLiteral(", "))));
  ShowError(SWriteAllFailed.arg(failed.join(QStringLiteral(", "))));
}

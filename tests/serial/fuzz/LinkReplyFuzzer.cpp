// Random reply streams into the link's request loop. The port below the link hands out the
// fuzzer's bytes in chunks the input chooses; the request loop, the frame checks and the retry
// logic are the link's own. Whatever arrives, a request returns 0 or 0xFFFF, only a verified
// reply reaches the caller's buffer, and the failure count moves as the link promises.
#include "app/StationLink.h"
#include "serial/SerialCommFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

class TFuzzPort : public ISerialPort {
public:
  // Starts a new input: resets the read position and the count of reads, which is what the harness
  // compares with the tries afterwards.
  void Feed(const uint8_t* data, size_t size) {
    FData = data;
    FSize = size;
    FPos = 0;
    Reads = 0;
  }
  bool Open(const std::string&) override { return true; }
  void Close() override {}
  bool IsOpen() const override { return true; }
  bool Configure(const TPortSettings&) override { return true; }
  bool SetTimeouts(const TCommTimeouts&) override { return true; }
  bool SetupBuffers(unsigned, unsigned) override { return true; }
  bool Purge(unsigned) override { return true; }
  bool ClearErrors() override { return true; }
  // Reports that DTR could not be set, while every other setup call reports success.
  bool SetDtr(bool) override { return false; }
  // Claims every byte as written, so requests never fail on the sending side.
  int Write(const uint8_t*, int count) override { return count; }
  // Each read takes a length byte, then up to that many bytes of the stream.
  int Read(uint8_t* out, int count) override {
    ++Reads;
    if (FPos >= FSize)
      return 0;
    // The length byte is taken modulo count + 2, so it can ask for one byte more than `count`; the
    // request is then cut to `count` and to what is left. With count 5 and a length byte of 13, 13
    // % 7 = 6, capped to 5.
    int want = FData[FPos++] % (count + 2);
    int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(std::min(want, count)), FSize - FPos));
    std::memcpy(out, FData + FPos, static_cast<size_t>(n));
    FPos += static_cast<size_t>(n);
    return n;
  }
  // Consumes one stream byte per call and reports one byte waiting only when its top bit is set.
  int InputWaiting() override { return FPos < FSize && (FData[FPos++] & 0x80) ? 1 : 0; }
  int LastError() const override { return 0; }

  int Reads = 0;

private:
  const uint8_t* FData = nullptr;
  size_t FSize = 0;
  size_t FPos = 0;
};

struct THost : ILinkHost {
  void SetStatusText(int, const String&) override {}
  void ShowErrorBox(const String&, const String&) override {}
  void SetHourglass(bool) override {}
  bool IsMainWindowActive() const override { return true; }
};

THost Host;
// Set by the factory lambda when the link opens its port, and read by every input afterwards.
TFuzzPort* Port = nullptr;
TStationLink* Link = nullptr;

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "violated: %s\n", what);
    std::abort();
  }
}

}  // namespace

// Opens the link once for the whole run through a temporary SerialComm.txt that maps COM1 to a
// made-up path. The file and the folder are removed after opening; the link stays open for every
// input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char dir[] = "/tmp/fuzz-link-XXXXXX";
  if (!::mkdtemp(dir))
    return 0;
  TComPortSources sources;
  sources.ScanSystem = false;
  sources.SerialCommPath = std::string(dir) + "/SerialComm.txt";
  WriteSerialCommEntry(sources.SerialCommPath, "COM1", "/fuzz/line");
  Link = new TStationLink(Host, [] {
    auto p = std::make_unique<TFuzzPort>();
    Port = p.get();
    return p;
  }, sources);
  Link->PortNumber = 1;
  Link->WaitAfterFirstOpen = [] {};
  // Check aborts on failure, so a violation shows up as a crash the fuzzer keeps.
  Check(Link->OpenPort() == 0, "the fuzz port opens");
  std::remove(sources.SerialCommPath.c_str());
  ::rmdir(dir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6)
    return 0;
  // The first six bytes select the request, and the rest is the reply stream. int8_t % 14 puts
  // failCount in -13..13.
  const int op = data[0] % 6;
  const int tries = data[1] % 4 + 1;
  const int count = data[2] % 40;  // includes counts the frames refuse
  const uint32_t address = data[3] | (data[4] << 8);
  const int failCount = static_cast<int8_t>(data[5]) % 14;
  Port->Feed(data + 6, size - 6);
  Link->FailCount = failCount;

  uint8_t buffer[600];
  std::memset(buffer, 0xA5, sizeof buffer);
  uint8_t payload[64] = {};
  uint32_t r = 0;
  int expected = 0;
  bool read = true;
  switch (op) {
    // A RAM or flash read expects 2 × count bytes plus a checksum, an EEPROM read count bytes plus
    // one.
    case 0: r = Link->ReadRam(address, count, buffer, tries); expected = 2 * count + 1; break;
    case 1: r = Link->ReadEeprom(address, count, buffer, tries); expected = count + 1; break;
    case 2: r = Link->ReadFlash(address, count, buffer, tries); expected = 2 * count + 1; break;
    case 3: r = Link->WriteEeprom(address, count, payload, tries); read = false; break;
    case 4: r = Link->WriteFlash(address, count, payload, tries); read = false; break;
    default: r = Link->EraseFlash(address, tries); read = false; break;
  }
  Check(r == 0 || r == 0xFFFF, "result is 0 or 0xFFFF");
  Check(Port->Reads <= tries, "no more tries than asked");
  // A read is refused outright once the failure count is over FailLimit: nothing is read and the
  // count does not change.
  if (read && failCount > Link->FailLimit) {
    Check(r == 0xFFFF && Port->Reads == 0 && Link->FailCount == failCount, "refused reads send nothing");
    return 0;
  }
  if (!read) {
    Check(Link->FailCount == failCount, "writes leave the failure count");
    return 0;
  }
  if (r == 0) {
    // The last byte of the delivered reply must equal LinkChecksum over the bytes before it.
    Check(buffer[expected - 1] == LinkChecksum(buffer, expected - 1), "a delivered reply is verified");
    // A successful read sets the count to -100, whatever it was before.
    Check(Link->FailCount == -100, "success resets the failure count");
    for (int i = expected; i < static_cast<int>(sizeof buffer); ++i)
      Check(buffer[i] == 0xA5, "nothing beyond the reply is written");
  } else {
    for (uint8_t b : buffer)
      Check(b == 0xA5, "a failed read leaves the buffer alone");
    // A failed read adds exactly one to the count, however many tries it used.
    Check(Link->FailCount == failCount + 1, "a failure counts once");
  }
  return 0;
}

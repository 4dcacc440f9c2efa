// Text form resources: the readable form of component streams
//
//     object FMain: TFMain
//       Left = 192
//       Caption = 'Main'#13#10'window'
//       Font.Name = 'Tahoma'
//       Options = [dgEditing, dgTabs]
//       Columns = <
//         item
//           FieldName = 'ZadI'
//         end>
//       object mtMon: TMemTableEh
//         RecordsList.Data = { 0101020300 }
//       end
//     end
//
// The text is converted to the binary component stream (Filer.h) with a map from stream
// offsets back to lines, so that every error names the resource and the line. Reading
// creates components through the class registry, sets properties through the property
// registry, hands defined properties to DefineProperties handlers and runs Loaded on every
// component once the whole tree is read. A failed read deletes what it created.
#pragma once

#include "system/String.h"

#include <QByteArray>

#include <cstdint>
#include <utility>
#include <vector>

class TComponent;
class TStream;

/// Converts form text (UTF-8) to a binary component stream. Raises EParserError
/// "<SourceName>, line N: <what was expected>" for malformed text. LineMap (optional)
/// receives (binary offset, line) pairs.
QByteArray ObjectTextToBinary(const QByteArray& text, const String& sourceName,
                              std::vector<std::pair<std::int64_t, int>>* lineMap = nullptr);
/// Converts a binary component stream back to form text (UTF-8). Raises EReadError for a
/// malformed stream.
QByteArray ObjectBinaryToText(const QByteArray& binary, const String& sourceName);

/// Reads form text into Root (a component of the root class, e.g. a form being constructed)
/// or, when Root is null, into a new component created from the class registry with Owner
/// as owner. Returns the root. Errors: EParserError / EReadError / EClassNotFound naming
/// SourceName and the line.
TComponent* ReadComponentText(const QByteArray& text, const String& sourceName, TComponent* root,
                              TComponent* owner = nullptr);
/// Reads a form resource file (or Qt resource path ":/...") into Root as above.
TComponent* ReadComponentResFile(const String& fileName, TComponent* root, TComponent* owner = nullptr);
/// Writes Root and its children as form text; only stored, non-default values are written.
QByteArray WriteComponentText(TComponent* root);
/// Reads / writes one component tree in the binary format.
TComponent* ReadComponentBinary(const QByteArray& binary, const String& sourceName, TComponent* root,
                                TComponent* owner = nullptr);
QByteArray WriteComponentBinary(TComponent* root);

/// The root components read so far that are still alive (for references "Form.Component").
TComponent* FindGlobalComponent(const String& name);

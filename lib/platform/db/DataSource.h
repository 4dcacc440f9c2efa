// TDataSource connects a dataset to the data links of controls; TDataLink is the control's
// end of the connection. The dataset sends its data events to its sources, each source passes
// them to its links (detail links first, so that detail datasets follow their master before
// the controls repaint), and a link turns them into the notifications a control overrides.
//
// Each link has its own window of BufferCount records inside the dataset's buffers; the
// dataset keeps as many buffers as its largest link asks for. When the dataset scrolls, the
// link's window follows and DataSetScrolled(Distance) tells the control how many records its
// window moved (positive: toward the end).
#pragma once

#include "classes/Component.h"
#include "db/DBTypes.h"
#include "db/DataSet.h"

#include <QList>

#include <cstdint>
#include <functional>

class TDataLink;
class TDataSource;

using TDataChangeEvent = std::function<void(TObject* sender, TField* field)>;

class TDataSource : public TComponent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool AutoEdit READ GetAutoEdit WRITE SetAutoEdit)
  Q_PROPERTY(bool Enabled READ GetEnabled WRITE SetEnabled)
  Q_PROPERTY(TDataSet* DataSet READ GetDataSet WRITE SetDataSet)
  Q_PROPERTY(TNotifyEvent OnStateChange READ GetOnStateChange WRITE SetOnStateChange)
  Q_PROPERTY(TDataChangeEvent OnDataChange READ GetOnDataChange WRITE SetOnDataChange)
  Q_PROPERTY(TNotifyEvent OnUpdateData READ GetOnUpdateData WRITE SetOnUpdateData)
  Q_CLASSINFO("default:AutoEdit", "true")
  Q_CLASSINFO("default:Enabled", "true")

  friend class TDataLink;
  friend class TDataSet;

public:
  explicit TDataSource(TComponent* aOwner = nullptr);
  ~TDataSource() override;

  TDataSet* GetDataSet() const { return FDataSet; }
  /// Raises "Circular datalinks are not allowed" when ADataSet already follows this source.
  void SetDataSet(TDataSet* aDataSet);
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool value);
  bool GetAutoEdit() const { return FAutoEdit; }
  void SetAutoEdit(bool value) { FAutoEdit = value; }
  /// The dataset's state while enabled, dsInactive otherwise.
  TDataSetState GetState() const { return FState; }
  /// Puts the dataset into edit mode when AutoEdit allows it and it is browsing.
  void Edit();
  /// True when ADataSet follows this source, directly or through its masters (a loop).
  bool IsLinkedTo(TDataSet* aDataSet) const;
  int DataLinkCount() const { return FDataLinks.size(); }
  TDataLink* DataLinks(int index) const { return FDataLinks.value(index); }

  TNotifyEvent OnStateChange;
  TDataChangeEvent OnDataChange;
  TNotifyEvent OnUpdateData;
  STATION_EVENT_ACCESSORS(TNotifyEvent, OnStateChange)
  STATION_EVENT_ACCESSORS(TDataChangeEvent, OnDataChange)
  STATION_EVENT_ACCESSORS(TNotifyEvent, OnUpdateData)

  void Notification(TComponent* aComponent, TOperation operation) override;

protected:
  virtual void DataEvent(TDataEvent event, std::intptr_t info);

private:
  void AddDataLink(TDataLink* dataLink);
  void RemoveDataLink(TDataLink* dataLink);
  void NotifyLinkTypes(TDataEvent event, std::intptr_t info, bool linkType);
  void NotifyDataLinks(TDataEvent event, std::intptr_t info);
  void SetState(TDataSetState value);
  void UpdateState();
  void DoDataChange(TField* field);

  TDataSet* FDataSet = nullptr;
  QList<TDataLink*> FDataLinks;
  bool FEnabled = true;
  bool FAutoEdit = true;
  TDataSetState FState = dsInactive;
};

class TDataLink : public TPersistent {
  friend class TDataSet;
  friend class TDataSource;

public:
  TDataLink();
  ~TDataLink() override;

  TDataSource* GetDataSource() const { return FDataSource; }
  void SetDataSource(TDataSource* aDataSource);
  TDataSet* GetDataSet() const;
  /// True while the source is enabled and its dataset open.
  bool GetActive() const { return FActive; }
  bool GetEditing() const { return FEditing; }
  bool GetReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value);
  /// Rows of the link's window; the dataset keeps at least this many buffers.
  int GetBufferCount() const { return FBufferCount; }
  virtual void SetBufferCount(int value);
  /// The current record's row inside the link's window (0 in set-key state).
  int GetActiveRecord() const;
  /// Makes row Value of the window the dataset's active buffer, so that fields read that row.
  /// Set it back to the previous value when done.
  void SetActiveRecord(int value);
  /// Filled rows of the window (at most BufferCount; 1 in set-key state).
  int GetRecordCount() const;
  /// Row index inside the dataset's buffers of the link window's first row.
  int FirstRecord() const { return FFirstRecord; }
  /// Puts the dataset into edit state (through the source's AutoEdit rule); true when editing.
  bool Edit();
  /// Lets the control write its pending edit into the fields (UpdateData without re-entry).
  void UpdateRecord();
  /// Moves the dataset by Distance records; returns the distance moved.
  virtual int MoveBy(int distance);
  bool GetBOF() const;
  bool GetEOF() const;
  /// The link's window is not a window into a grid of several controls.
  bool GetDataSourceFixed() const { return FDataSourceFixed; }
  void SetDataSourceFixed(bool value) { FDataSourceFixed = value; }
  /// Whether the link takes part in the visual controls' notifications (detail links do not).
  bool GetVisualControl() const { return FVisualControl; }
  void SetVisualControl(bool value) { FVisualControl = value; }

protected:
  virtual void ActiveChanged() {}
  virtual void CheckBrowseMode() {}
  virtual void DataEvent(TDataEvent event, std::intptr_t info);
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  virtual void DataSetScrolled(int distance) { (void)distance; DataSetChanged(); }
  virtual void EditingChanged() {}
  /// Info is the TField** to focus; a control that focuses itself clears *Field.
  virtual void FocusControl(TField** field) { (void)field; }
  virtual void LayoutChanged() { DataSetChanged(); }
  virtual void RecordChanged(TField* field) { (void)field; }
  virtual void UpdateData() {}
  /// True for links that follow another dataset's changes before the controls (detail links).
  virtual bool IsDetailLink() const { return false; }

private:
  void UpdateState();
  void SetActive(bool value);
  void SetActiveState(bool value);
  void SetEditing(bool value);
  void UpdateRange();

  TDataSource* FDataSource = nullptr;
  TDataLink* FNext = nullptr;
  int FBufferCount = 1;
  int FFirstRecord = 0;
  bool FReadOnly = false;
  bool FActive = false;
  bool FVisualControl = false;
  bool FEditing = false;
  bool FUpdating = false;
  bool FDataSourceFixed = false;
};

/// The link a detail dataset keeps to its master source.
class TDetailDataLink : public TDataLink {
public:
  /// The detail dataset (the one following the master).
  virtual TDataSet* GetDetailDataSet() const { return nullptr; }

protected:
  bool IsDetailLink() const override { return true; }
};

/// A detail link that tells its detail dataset when the master's key fields change.
class TMasterDataLink : public TDetailDataLink {
public:
  explicit TMasterDataLink(TDataSet* aDataSet);
  ~TMasterDataLink() override;
  TDataSet* GetDetailDataSet() const override { return FDataSet; }
  String GetFieldNames() const { return FFieldNames; }
  void SetFieldNames(const String& value);
  /// The master dataset's fields named by FieldNames (empty while inactive).
  const QList<TField*>& Fields() const { return FFields; }
  /// Called when the master moves to another record or one of its key fields changes.
  TNotifyEvent OnMasterChange;
  /// Called when the master closes or its source is disabled.
  TNotifyEvent OnMasterDisable;

protected:
  void ActiveChanged() override;
  void CheckBrowseMode() override;
  void LayoutChanged() override;
  void RecordChanged(TField* field) override;

private:
  TDataSet* FDataSet;
  String FFieldNames;
  QList<TField*> FFields;
};

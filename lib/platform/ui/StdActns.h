// The standard edit actions: Copy, Cut, Paste, Select All and Delete as action classes, so that a
// control offered an action (ExecuteAction, UpdateAction) can tell which edit command it is and
// run or enable it for itself.
#pragma once

#include "ui/ActnList.h"

/// The base of the standard edit actions; it adds nothing but the kind.
class TEditAction : public TAction {
public:
  explicit TEditAction(TComponent* aOwner) : TAction(aOwner) {}
};

class TEditCopy : public TEditAction {
public:
  explicit TEditCopy(TComponent* aOwner) : TEditAction(aOwner) {}
};

class TEditCut : public TEditAction {
public:
  explicit TEditCut(TComponent* aOwner) : TEditAction(aOwner) {}
};

class TEditPaste : public TEditAction {
public:
  explicit TEditPaste(TComponent* aOwner) : TEditAction(aOwner) {}
};

class TEditSelectAll : public TEditAction {
public:
  explicit TEditSelectAll(TComponent* aOwner) : TEditAction(aOwner) {}
};

class TEditDelete : public TEditAction {
public:
  explicit TEditDelete(TComponent* aOwner) : TEditAction(aOwner) {}
};

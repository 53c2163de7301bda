#pragma once
// Marks a view as inside one kind of search for as long as the guard lives. A search that
// reaches a view already inside the same kind of search has gone round a cycle of views.

#include "model/NRQueryInfo.h"

class CNRQueryInfo::SearchGuard {
 public:
  SearchGuard(CNRQueryInfo* view, SearchKind kind) : view_(view), kind_(kind) {
    entered_ = !view_->m_bSearching[kind_];
    view_->m_bSearching[kind_] = true;
  }
  SearchGuard(const SearchGuard&) = delete;
  SearchGuard& operator=(const SearchGuard&) = delete;
  ~SearchGuard() {
    if (entered_) view_->m_bSearching[kind_] = false;
  }
  // False when the view was already inside this kind of search.
  bool Entered() const { return entered_; }

 private:
  CNRQueryInfo* view_;
  SearchKind kind_;
  bool entered_;
};

// Entry lists of the chain header kinds (Contact, Via, Route, Record-Route and the like): a count, a
// first and a last entry, entries linked through next. Appends go behind the last entry, so a list of
// thousands of entries is built in linear time.
#pragma once

template <typename List, typename Entry>
void sipChainAppend(List* list, Entry* entry) {
    entry->next = nullptr;
    if (list->last)
        list->last->next = entry;
    else
        list->first = entry;
    list->last = entry;
    ++list->count;
}

// Moves every entry of from in front of (front true) or behind the entries of to; from is left empty.
template <typename List>
void sipChainSplice(List* to, List* from, bool front) {
    if (!from->first) return;
    if (!to->first) {
        to->first = from->first;
        to->last = from->last;
    } else if (front) {
        from->last->next = to->first;
        to->first = from->first;
    } else {
        to->last->next = from->first;
        to->last = from->last;
    }
    to->count += from->count;
    from->first = from->last = nullptr;
    from->count = 0;
}

// Unlinks the first entry and hands it to the caller (its next cleared); null when the list is empty.
template <typename List>
auto sipChainTakeFirst(List* list) -> decltype(list->first) {
    auto entry = list->first;
    if (!entry) return nullptr;
    list->first = entry->next;
    if (!list->first) list->last = nullptr;
    entry->next = nullptr;
    --list->count;
    return entry;
}

// Appends a copy of every entry of from (made by copy, which gives null when memory runs out) to to.
template <typename List, typename Copy>
bool sipChainAppendCopies(List* to, const List* from, Copy copy) {
    for (auto entry = from->first; entry; entry = entry->next) {
        auto made = copy(entry);
        if (!made) return false;
        sipChainAppend(to, made);
    }
    return true;
}

// Kinds whose slot holds the first entry itself (Event, Refer-To, Remote-Party-ID, Replaces and the
// credentials): links the entries of from behind the last entry of to.
template <typename Entry>
void sipEntryChainLink(Entry* to, Entry* from) {
    while (to->next)
        to = to->next;
    to->next = from;
}

// A copy of a chain of entries made one by one with copy (null when memory runs out); null when a
// copy fails, after handing what was made to release.
template <typename Entry, typename Copy, typename Release>
Entry* sipEntryChainDup(const Entry* first, Copy copy, Release release) {
    Entry* head = nullptr;
    Entry** tail = &head;
    for (const Entry* e = first; e; e = e->next) {
        if (!(*tail = copy(e))) {
            release(head);
            return nullptr;
        }
        tail = &(*tail)->next;
    }
    return head;
}

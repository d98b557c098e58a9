// An intrusive tree: a node is a list node that holds a child list of its own.
#pragma once
#include "errors.h"
#include "platform.h"

namespace LObj {

// An ordered child list. A node's links live here too, used once the list is itself a node of a CTree.
class LOAM_API CTreeBase {
public:
    CTreeBase() = default;
    CTreeBase(const CTreeBase&) = delete;
    CTreeBase& operator=(const CTreeBase&) = delete;
    // Deletes every child, first to last, through its virtual deleting destructor, then leaves its parent.
    virtual ~CTreeBase();

    // A node that has a parent is detached first.
    void AddLast(CTreeBase* node) { Insert(node, true); }
    void AddFirst(CTreeBase* node) { Insert(node, false); }
    CTreeBase* GetFirst() const { return firstChild; }
    CTreeBase* GetLast() const { return lastChild; }
    bool IsEmpty() const { return firstChild == nullptr; }
    void DeleteAll()
    {
        // Each child deletes its own children and then detaches itself.
        while (firstChild != nullptr) {
            delete firstChild;
        }
    }

protected:
    void Unlink()
    {
        if (parent == nullptr) {
            return;
        }
        (prev != nullptr ? prev->next : parent->firstChild) = next;
        (next != nullptr ? next->prev : parent->lastChild) = prev;
        prev = next = nullptr;
        parent = nullptr;
    }

    CTreeBase* parent = nullptr;
    CTreeBase* prev = nullptr;
    CTreeBase* next = nullptr;

private:
    void Insert(CTreeBase* node, bool last)
    {
        if (node == nullptr) {
            GenerateInternalError("loamobj", 331);
            return;
        }
        // A node cannot go under itself or under one of its own descendants.
        for (const CTreeBase* up = this; up != nullptr; up = up->parent) {
            if (up == node) {
                GenerateInternalError("loamobj", 330);
                return;
            }
        }
        node->Unlink();
        node->parent = this;
        if (last) {
            node->prev = lastChild;
            (lastChild != nullptr ? lastChild->next : firstChild) = node;
            lastChild = node;
        } else {
            node->next = firstChild;
            (firstChild != nullptr ? firstChild->prev : lastChild) = node;
            firstChild = node;
        }
    }

    CTreeBase* firstChild = nullptr;
    CTreeBase* lastChild = nullptr;
};

// T: the node type itself; TParent: the type of its parent; TChildList: its child list (CTreeBase or a descendant).
template <class T, class TParent, class TChildList> class CTree : public TChildList {
public:
    void Detach() { this->Unlink(); }
    T* GetNext() const { return static_cast<T*>(this->next); }
    T* GetPrev() const { return static_cast<T*>(this->prev); }
    TParent* GetParent() const { return static_cast<TParent*>(this->parent); }
};

} // namespace LObj

// Intrusive doubly linked lists with a global head, shared by every kind of game object.
#pragma once

#include <cstddef>

// T has `prev` and `next` pointers. The list owns its objects: whatever is unlinked for good is
// deleted (through T's virtual destructor where T is a class family). New objects go at the head.
template <typename T>
struct ObjectList {
    T* head = nullptr;

    // Returns the object as given, so a constructor can link and hand back its own class.
    template <typename U>
    U* LinkAtHead(U* object) {
        object->prev = nullptr;
        object->next = head;
        if (head != nullptr) head->prev = object;
        head = object;
        return object;
    }

    void Unlink(T* object) {
        if (object->prev == nullptr) {
            head = object->next;
            if (head != nullptr) head->prev = nullptr;
        } else if (object->next != nullptr) {
            object->prev->next = object->next;
            object->next->prev = object->prev;
        } else {
            object->prev->next = nullptr;
        }
    }

    void Remove(T* object) {
        Unlink(object);
        delete object;
    }

    // Head first, so the newest object goes first.
    void Clear() {
        for (T* object = head; object != nullptr;) {
            T* next = object->next;
            Remove(object);
            object = next;
        }
    }

    bool Empty() const { return head == nullptr; }

    size_t Size() const {
        size_t n = 0;
        for (const T* object = head; object != nullptr; object = object->next) ++n;
        return n;
    }

    // Reads `next` before calling fn, so fn may unlink and delete the object it is given.
    template <typename Fn>
    void ForEach(Fn fn) {
        for (T* object = head; object != nullptr;) {
            T* next = object->next;
            fn(object);
            object = next;
        }
    }
};

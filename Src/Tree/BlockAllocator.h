#pragma once

#include <algorithm>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

#include "Failure.h"

/// Hands out runs of default-constructed elements from large blocks that it owns. Nothing is given
/// back singly: a run stays valid until the next configure, releaseAll or rewind.
template <class T>
class BlockAllocator {
 public:
  /// Releases everything; from now on a block holds `n` elements.
  void configure(int n) {
    releaseAll();
    elementsPerBlock = n;
    currentBlock = -1;
  }

  /// `count` consecutive elements. More than a block holds gives a line on standard error and
  /// null; running out of memory ends the process.
  T* takeElements(int count) {
    if (count > elementsPerBlock) {
      Warn("Allocator Error, elements bigger than block-size: %d>%d", count, elementsPerBlock);
      return nullptr;
    }
    if (freeInBlock < count) startNextBlock();
    if (blocks.empty()) return nullptr;  // nothing was asked for, and there is nothing to point at
    T* run = blocks[currentBlock].get() + (elementsPerBlock - freeInBlock);
    freeInBlock -= count;
    return run;
  }

  /// Destroys every element and leaves the allocator unconfigured.
  void releaseAll() {
    blocks.clear();
    elementsPerBlock = currentBlock = freeInBlock = 0;
  }

  /// Resets every element and hands the same blocks out again, from the first.
  void rewind() {
    if (blocks.empty()) return;
    // The blocks after the current one have not been handed out since they were last reset.
    for (int b = 0; b <= currentBlock; ++b) std::fill_n(blocks[b].get(), elementsPerBlock, T{});
    currentBlock = 0;
    freeInBlock = elementsPerBlock;
  }

 private:
  void startNextBlock() {
    if (++currentBlock == std::ssize(blocks)) {
      blocks.emplace_back(new (std::nothrow) T[elementsPerBlock]);
      if (!blocks.back()) FailToAllocate();
    }
    freeInBlock = elementsPerBlock;
  }

  int elementsPerBlock = 0;
  int currentBlock = 0;
  int freeInBlock = 0;
  std::vector<std::unique_ptr<T[]>> blocks;
};

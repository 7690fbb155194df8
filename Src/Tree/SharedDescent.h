#pragma once

#include <cassert>
#include <type_traits>
#include <vector>

#include "Tree/TreeNode.h"

/// Lets siblings share one adjacency traversal. Their own would each descend through nearly the
/// same nodes; this functor goes around their parent and passes every visit on to each sibling's
/// functor in turn.
///
/// A functor thus meets its nodes in the usual order, but also meets some just outside its
/// sibling's support, and must do nothing for those.
template <class Functor>
class SharedDescent {
 public:
  struct Member {
    TreeNode* node;
    Functor function;
  };

  std::vector<Member> members;

  /// Whether the node can join the present members.
  bool admits(const TreeNode* node) const {
    return members.empty() || members.front().node->parent == node->parent;
  }

  /// The query that covers all members (there must be one), given the width of each one's own.
  TreeNode* query() const {
    assert(!members.empty());
    return members.size() == 1 ? members.front().node : members.front().node->parent;
  }
  int queryWidth(int width) const { return members.size() == 1 ? width : width / 2 + 1; }

  /// Functors with a result are called only until one of them wants to go on below the node.
  bool Function(TreeNode* visited, const TreeNode* /*query*/) {
    constexpr bool hasResult =
        !std::is_void_v<decltype(members[0].function.Function(visited, visited))>;
    for (Member& member : members) {
      if constexpr (hasResult) {
        if (member.function.Function(visited, member.node)) return true;
      } else {
        member.function.Function(visited, member.node);
      }
    }
    return false;
  }
};

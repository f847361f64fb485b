// The collapsible trees: a click on a folder line (class Outline or
// Outline2, id "Out<key>i" or "Out<key>t") shows or hides its block
// "Out<key>s" and swaps its folder picture "Out<key>i"; pointing at a tree
// entry colours it red, leaving it blue again.
(function () {
  'use strict';

  function treeEntry(node, classes) {
    for (; node && node.nodeType === 1; node = node.parentNode) {
      for (var i = 0; i < classes.length; i++) {
        if (node.classList.contains(classes[i])) return node;
      }
    }
    return null;
  }

  document.addEventListener('click', function (ev) {
    var line = treeEntry(ev.target, ['Outline', 'Outline2']);
    if (!line || !line.id) return;
    var stem = line.id.slice(0, -1);
    var block = document.getElementById(stem + 's');
    if (!block) return;
    var show = block.style.display === 'none';
    block.style.display = show ? '' : 'none';
    var picture = document.getElementById(stem + 'i');
    if (picture) picture.src = show ? 'images/tree_OFolder.gif' : 'images/tree_CFolder.gif';
  });

  function colourer(colour) {
    return function (ev) {
      var entry = treeEntry(ev.target, ['Outline', 'Topic', 'Outline2']);
      if (entry) entry.style.color = colour;
    };
  }
  document.addEventListener('mouseover', colourer('red'));
  document.addEventListener('mouseout', colourer('blue'));
})();

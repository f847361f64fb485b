// The collapsible trees: a click on a folder line (class Outline or
// Outline2, id "Out<key>i" or "Out<key>t") shows or hides its block
// "Out<key>s" and swaps its folder picture "Out<key>i" for the open or the
// closed folder of the same picture folder ("images/" for a page of the site
// root, "../images/" for one a folder down); pointing at a tree entry
// colours it red, leaving it blue again. The three handlers keep their
// names (doOutline, doDocumentOnMouseOver, doDocumentOnMouseOut) for the
// pages that name them.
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

  function folderPicture(picture, open) {
    var src = picture.getAttribute('src') || 'images/tree_OFolder.gif';
    var folder = src.slice(0, src.lastIndexOf('/') + 1);
    picture.setAttribute('src', folder + (open ? 'tree_OFolder.gif' : 'tree_CFolder.gif'));
  }

  function doOutline(ev) {
    var line = treeEntry(ev.target, ['Outline', 'Outline2']);
    if (!line || !line.id) return;
    var stem = line.id.slice(0, -1);
    var block = document.getElementById(stem + 's');
    if (!block) return;
    var show = block.style.display === 'none';
    block.style.display = show ? '' : 'none';
    var picture = document.getElementById(stem + 'i');
    if (picture) folderPicture(picture, show);
  }

  function colourer(colour) {
    return function (ev) {
      var entry = treeEntry(ev.target, ['Outline', 'Topic', 'Outline2']);
      if (entry) entry.style.color = colour;
    };
  }
  var doDocumentOnMouseOver = colourer('red');
  var doDocumentOnMouseOut = colourer('blue');

  window.doOutline = doOutline;
  window.doDocumentOnMouseOver = doDocumentOnMouseOver;
  window.doDocumentOnMouseOut = doDocumentOnMouseOut;
  document.addEventListener('click', doOutline);
  document.addEventListener('mouseover', doDocumentOnMouseOver);
  document.addEventListener('mouseout', doDocumentOnMouseOut);
})();

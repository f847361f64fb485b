// The folder tree of the administration pages. The page builds the tree
// with gFld/gLnk/insFld/insDoc and draws it with initializeDocument() at the
// point where that call stands; a click on a folder's plus or minus opens
// or closes it. Labels are markup the page has already encoded.
//
// Settings the page may set before drawing:
//   USETEXTLINKS  1: a label is a link to the node's address
//   USEFRAMES     1: links open in the frame "basefrm"
//   STARTALLOPEN  1: every folder starts open
//   ICONPATH      the folder of the tree pictures, ending in "/"
var USETEXTLINKS = 0;
var USEFRAMES = 0;
var STARTALLOPEN = 0;
var ICONPATH = "";

var ftEntries = [];

function ftIcon(name) {
	var img = document.createElement("img");
	img.src = ICONPATH + name + ".gif";
	img.width = 16;
	img.height = 22;
	img.border = 0;
	img.style.verticalAlign = "middle";
	return img;
}

function ftTarget() {
	return USEFRAMES ? "basefrm" : "_self";
}

// One node of either kind: a folder (children, open or closed) or a leaf.
function ftNode(desc, link, isFolder) {
	this.desc = desc;
	this.link = link;
	this.id = ftEntries.length;
	ftEntries.push(this);
	this.isFolder = isFolder;
	this.isLastNode = false;
	this.parentObj = null;
	this.row = null;
	if (isFolder) {
		this.isOpen = true;
		this.children = [];
		this.nChildren = 0;
		this.setState = ftSetState;
	}
}

function gFld(description, hreference) {
	return new ftNode(description, hreference, true);
}

// The kind letter says how the link opens: "S" in the same window, "B" in
// a new one, "T" in the tree's frame, "R" in the frame "basefrm".
function gLnk(linkType, description, linkData) {
	var leaf = new ftNode(description, linkData, false);
	leaf.linkType = String(linkType).toUpperCase();
	return leaf;
}

function insFld(parentFolder, childFolder) {
	return ftAdd(parentFolder, childFolder);
}

function insDoc(parentFolder, document_) {
	return ftAdd(parentFolder, document_);
}

function ftAdd(parentFolder, child) {
	parentFolder.children[parentFolder.nChildren] = child;
	parentFolder.nChildren++;
	child.parentObj = parentFolder;
	return child;
}

function ftLabel(node) {
	var span = document.createElement("span");
	if (!USETEXTLINKS || !node.link) {
		span.innerHTML = node.desc;
		return span;
	}
	var a = document.createElement("a");
	a.href = node.link;
	a.target = node.linkType == "B" ? "_blank" : (node.linkType == "T" ? "_self" : ftTarget());
	a.innerHTML = node.desc;
	span.appendChild(a);
	return span;
}

// The lines and pictures left of a node: a vertical line under every
// ancestor that has later siblings, blank under one that has none.
function ftLeftSide(node) {
	var parts = [];
	for (var p = node.parentObj; p && p.parentObj; p = p.parentObj)
		parts.unshift(p.isLastNode ? "blank" : "vertline");
	return parts;
}

function ftJoint(node) {
	var last = node.isLastNode;
	if (!node.isFolder || node.nChildren == 0) return last ? "lastnode" : "node";
	if (node.isOpen) return last ? "mlastnode" : "mnode";
	return last ? "plastnode" : "pnode";
}

function ftDraw(node, host, level) {
	var row = document.createElement("div");
	row.style.whiteSpace = "nowrap";
	row.id = "ftRow" + node.id;
	if (level > 0) {
		var left = ftLeftSide(node);
		for (var i = 0; i < left.length; i++) row.appendChild(ftIcon(left[i]));
		var joint = ftIcon(ftJoint(node));
		if (node.isFolder && node.nChildren > 0) {
			joint.style.cursor = "pointer";
			joint.onclick = function () { clickOnNodeObj(node); return false; };
		}
		node.nodeImg = joint;
		row.appendChild(joint);
	}
	// Markup a page puts before a node's picture (the copy tree's boxes).
	if (node.prependHTML) {
		var before = document.createElement("span");
		before.innerHTML = node.prependHTML;
		row.appendChild(before);
	}
	var icon = ftIcon(node.isFolder ? (node.isOpen ? "folderopen" : "folderclosed") : "doc");
	if (node.isFolder) {
		icon.style.cursor = "pointer";
		icon.onclick = function () { clickOnNodeObj(node); return false; };
	}
	node.iconImg = icon;
	row.appendChild(icon);
	row.appendChild(ftLabel(node));
	host.appendChild(row);
	node.row = row;
	if (!node.isFolder) return;
	var box = document.createElement("div");
	box.style.display = node.isOpen ? "" : "none";
	node.childBox = box;
	host.appendChild(box);
	for (var c = 0; c < node.nChildren; c++) {
		node.children[c].isLastNode = c == node.nChildren - 1;
		ftDraw(node.children[c], box, level + 1);
	}
}

function ftShowState(folder) {
	if (folder.childBox) folder.childBox.style.display = folder.isOpen ? "" : "none";
	if (folder.iconImg) folder.iconImg.src = ICONPATH + (folder.isOpen ? "folderopen" : "folderclosed") + ".gif";
	if (folder.nodeImg) folder.nodeImg.src = ICONPATH + ftJoint(folder) + ".gif";
}

// Opens or closes the folder; closing also closes every folder below it.
function ftSetState(isOpen) {
	this.isOpen = isOpen;
	if (!isOpen) {
		for (var i = 0; i < this.nChildren; i++)
			if (this.children[i].setState && this.children[i].isOpen) this.children[i].setState(false);
	}
	ftShowState(this);
}

function clickOnNodeObj(folderObj) {
	folderObj.setState(!folderObj.isOpen);
}

function clickOnNode(folderId) {
	var node = ftEntries[folderId];
	if (node && node.setState) clickOnNodeObj(node);
}

function ftOpenAll(folder, open) {
	folder.isOpen = open || folder === foldersTree;
	for (var i = 0; i < folder.nChildren; i++)
		if (folder.children[i].setState) ftOpenAll(folder.children[i], open);
}

// Draws foldersTree right where the calling script element stands.
function initializeDocument() {
	var here = document.currentScript;
	var host = document.createElement("div");
	host.className = "ftTree";
	if (here && here.parentNode) here.parentNode.insertBefore(host, here.nextSibling);
	else document.body.appendChild(host);
	if (typeof foldersTree == "undefined" || !foldersTree) return;
	ftOpenAll(foldersTree, STARTALLOPEN == 1);
	foldersTree.isLastNode = true;
	ftDraw(foldersTree, host, 0);
}

// The folder tree of the tree menu. The page writes generateTree() for the
// user; these functions draw the tree into the frame treeFrame with
// document.write and redraw it when a folder is clicked. Folders are found
// by name. Names and addresses are escaped here, where they become markup.

function FullScreen(url) {
	top.location.href = url;
}

function folderNode(name) {
	return [0, 0, 0, name];
}

function leafNode(name) {
	return [0, 0, 1, name];
}

function appendChild(parent, child) {
	parent[parent.length] = child;
	return child;
}

function treeHtml(s) {
	return String(s).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
		.replace(/"/g, "&quot;").replace(/'/g, "&#39;");
}

// A javascript: address that calls fn of the tree window with one string;
// "%" is kept from the address decoding.
function treeCall(fn, arg) {
	return "javascript:parent." + fn + "(" + JSON.stringify(String(arg)).replace(/%/g, "%25") + ")";
}

function generateDocEntry(icon, docDescription, link, target) {
	var href, opens;
	if (icon == 1) {
		href = "http://" + link;
		opens = ' target="_blank"';
	} else if (target == "") {
		href = link;
		opens = ' target="detail"';
	} else {
		href = treeCall("FullScreen", link);
		opens = "";
	}
	var a = '<a href="' + treeHtml(href) + '"' + opens + ">";
	return a + '<img src="tree/' + (icon == 1 ? "link" : "doc") + '.gif" alt="" border="0"></a></td>' +
		'<td nowrap>' + a + '<font face="宋体, Helvetica">' + treeHtml(docDescription) + "</font></a>";
}

function redrawTree() {
	var doc = window.frames["treeFrame"].document;
	doc.open();
	doc.write('<link rel="stylesheet" href="table.css" type="text/css">');
	doc.write('<link rel="stylesheet" href="style.css" type="text/css">');
	doc.write("<style>" +
		"BODY { scrollbar-face-color: #6699cc; scrollbar-highlight-color: #00309c; scrollbar-shadow-color: #cadde9; " +
		"scrollbar-3dlight-color: #7bc7ff; scrollbar-arrow-color: #ffe384; scrollbar-track-color: #cadde9; " +
		"scrollbar-darkshadow-color: #3186e7; scrollbar-color: #6699cc #cadde9 }" +
		" A:link { color: blue; text-decoration: none } A:visited { color: blue; text-decoration: none }" +
		" A:active { color: red; text-decoration: none }</style>");
	doc.write('<body leftmargin="2" topmargin="2" marginheight="0" marginwidth="0" ' +
		'style="background: #edf2fc url(images/menubg.gif) fixed">');
	redrawNode(foldersTree, doc, 0, 1, "");
	doc.close();
}

function redrawNode(foldersNode, doc, level, lastNode, leftSide) {
	doc.write('<table border="0" cellspacing="0" cellpadding="0"><tr><td valign="middle" nowrap>');
	doc.write(leftSide);
	if (level > 0) {
		if (lastNode) {
			doc.write('<img src="tree/lastnode.gif" width="16" height="22">');
			leftSide = leftSide + '<img src="tree/blank.gif" width="16" height="22">';
		} else {
			doc.write('<img src="tree/node.gif" width="16" height="22">');
			leftSide = leftSide + '<img src="tree/vertline.gif" width="16" height="22">';
		}
	}
	displayIconAndLabel(foldersNode, doc);
	doc.write("</td></tr></table>");
	if (foldersNode.length > 4 && foldersNode[0]) {
		var last = foldersNode.length - 1;
		for (var i = 4; i <= last; i++) {
			if (foldersNode[2] == 0) {
				redrawNode(foldersNode[i], doc, level + 1, i == last, leftSide);
			} else {
				doc.write('<table border="0" cellspacing="0" cellpadding="0" valign="middle"><tr><td nowrap>' + leftSide +
					'<img src="tree/' + (i == last ? "lastnode" : "node") + '.gif" width="16" height="22">' +
					foldersNode[i] + "</td></tr></table>");
			}
		}
	}
}

function displayIconAndLabel(foldersNode, doc) {
	var a = '<a href="' + treeHtml(treeCall("openBranch", foldersNode[3])) + '">';
	doc.write(a + '<img name="folderIcon" src="tree/' + (foldersNode[1] ? "openfolder" : "closedfolder") +
		'.gif" width="24" height="22" border="0"></a>');
	doc.write('</td><td valign="middle" align="left" nowrap>');
	doc.write(a + '<font face="宋体, Helvetica">' + treeHtml(foldersNode[3]) + "</font></a>");
}

function closeFolders(foldersNode) {
	if (foldersNode[2] == 0) {
		for (var i = 4; i < foldersNode.length; i++) closeFolders(foldersNode[i]);
	}
	foldersNode[0] = 0;
	foldersNode[1] = 0;
}

// Every folder of that name toggles; the walk does not stop at the first.
function clickOnFolderRec(foldersNode, folderName) {
	if (foldersNode[3] == folderName) {
		if (foldersNode[0]) closeFolders(foldersNode);
		else {
			foldersNode[0] = 1;
			foldersNode[1] = 1;
		}
	} else if (foldersNode[2] == 0) {
		for (var i = 4; i < foldersNode.length; i++) clickOnFolderRec(foldersNode[i], folderName);
	}
}

// Closing the root sends the work area back to the start page.
function openBranch(branchName) {
	clickOnFolderRec(foldersTree, branchName);
	if (branchName == foldersTree[3] && foldersTree[0] == 0) top.frames["detail"].location.href = "OA_Mytoday.asp";
	timeOutId = setTimeout(redrawTree, 100);
}

function initializeTree() {
	generateTree();
	redrawTree();
	openBranch(foldersTree[3]);
	openBranch("我的邮箱");
}

// The reader's pop-up window for an article.
function popwin2(url) {
  window.open(url, "infor", "resizable=yes,top=0,left=0,width=500,height=545,scrollbars=yes,toolbar=no");
}

TestPages({ arguments: [document.documentElement.dataset.page || ''] })
  .catch(function (e) { console.error('the page failed to start:', e); });

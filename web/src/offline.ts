// The offline copy: the service worker the build writes beside the page
// (sw.js) keeps the page's own files, so that after one visit the page opens
// with no network at all and can be installed as an app. It fetches nothing
// else and sends nothing.
export function keepOfflineCopy(): void {
  // a page opened from a file, or over plain http from another computer, has
  // no service worker: it works as before, only not offline
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  // after the page's own loading, which it would otherwise compete with
  const register = () => {
    navigator.serviceWorker.register('sw.js').catch((error: unknown) => {
      console.warn(`the page cannot be kept for offline use: ${String(error)}`);
    });
  };
  if (document.readyState === 'complete') register();
  else window.addEventListener('load', register, { once: true });
}

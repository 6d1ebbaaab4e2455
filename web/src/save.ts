// Saving in place where the browser allows it (the File System Access API):
// a file opened through the browser's picker has a handle the page may
// write back through, once the browser has asked the user. The write goes to
// a swap file that replaces the file only when it is closed whole, and it is
// refused when the file was changed on disk since the page read or wrote it.
import type { DiskFile } from './keep';

interface PickerWindow {
  showOpenFilePicker?: (options?: object) => Promise<FileSystemFileHandle[]>;
}

interface PermissionHandle {
  queryPermission?: (options: { mode: 'readwrite' }) => Promise<PermissionState>;
  requestPermission?: (options: { mode: 'readwrite' }) => Promise<PermissionState>;
}

export const canPick = () => typeof (window as PickerWindow).showOpenFilePicker === 'function';

// A file chosen in the browser's picker, with its handle; null when cancelled.
export async function pickFile(): Promise<{ file: File; disk: DiskFile } | null> {
  let handles: FileSystemFileHandle[];
  try {
    handles = await (window as PickerWindow).showOpenFilePicker!({
      multiple: false,
      types: [{ description: 'Images', accept: { 'application/octet-stream': ['.sfc', '.smc', '.bin'] } }],
      excludeAcceptAllOption: false,
    });
  } catch (error) {
    if (error instanceof DOMException && error.name === 'AbortError') return null;
    throw error;
  }
  const handle = handles[0];
  if (!handle) return null;
  const file = await handle.getFile();
  return { file, disk: { handle, size: file.size, lastModified: file.lastModified } };
}

// Writes the image back to its file, all or nothing; the file as written, or
// the reason nothing was written.
export async function writeInPlace(disk: DiskFile, bytes: Uint8Array): Promise<{ ok: true; disk: DiskFile } | { ok: false; reason: string }> {
  const name = disk.handle.name;
  const handle = disk.handle as FileSystemFileHandle & PermissionHandle;
  try {
    if (handle.queryPermission && (await handle.queryPermission({ mode: 'readwrite' })) !== 'granted') {
      if (!handle.requestPermission || (await handle.requestPermission({ mode: 'readwrite' })) !== 'granted')
        return { ok: false, reason: `${name} was not saved: the browser was not allowed to write to it.` };
    }
    const now = await handle.getFile();
    if (now.size !== disk.size || now.lastModified !== disk.lastModified)
      return {
        ok: false,
        reason: `${name} was not saved: it was changed on disk since this page read it, and saving would overwrite that change. Download image saves a copy.`,
      };
    const writable = await handle.createWritable({ keepExistingData: false });
    try {
      await writable.write(bytes as Uint8Array<ArrayBuffer>);
      await writable.close();
    } catch (error) {
      await writable.abort().catch(() => undefined);
      throw error;
    }
    const written = await handle.getFile();
    return { ok: true, disk: { handle, size: written.size, lastModified: written.lastModified } };
  } catch (error) {
    return { ok: false, reason: `${name} was not saved: ${error instanceof Error ? error.message : String(error)}` };
  }
}
